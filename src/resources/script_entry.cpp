/*
 * Finds compiled scripts in the archives and unpacks them into script slots. An entry is located
 * by its upper-cased name, read whole, unscrambled if its archive is scrambled, checked against
 * its own header and only then copied into the slot. The same parser serves the key check, which
 * tests whether the unscrambled bytes still form a plausible script. Slots keep a pointer to the
 * archive table they came from, so the archive set must outlive that use.
 */
#include "resources/script_entry.h"

#include "platform/text_encoding.h"
#include "resources/bytes.h"
#include "resources/script_scramble.h"
#include "engine.h"

namespace qarn {
namespace {

// Reads `count` NUL-ended texts from entry[pos...]; false when one runs off
// the end.
bool readTexts(std::string_view entry, size_t& pos, size_t count, std::vector<std::string>& out) {
    out.clear();
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        // An empty text is a lone NUL and still counts. `pos` ends just past the last NUL, which
        // is where the label names start after the strings.
        size_t nul = entry.find('\0', pos);
        if (nul == std::string_view::npos) return false;
        out.emplace_back(entry.substr(pos, nul - pos));
        pos = nul + 1;
    }
    return true;
}

} // namespace

namespace {

struct ParsedEntry {
    size_t codeLength = 0;
    std::array<uint16_t, kMaxLabels> offsets{};
    std::vector<std::string> texts, names;
};

// Checks an entry against what its header claims and takes it apart.
bool parseEntry(std::string_view entry, ParsedEntry& p) {
    // The header fields below are read at fixed positions, so the 16 bytes must be there first.
    if (entry.size() < 16) return false;
    int32_t length = readI32(entry, 4);
    size_t strings = readU16(entry, 8), labels = readU16(entry, 10);
    if (length < 0 || static_cast<size_t>(length) > kCodeBufferSize) return false;
    size_t L = static_cast<size_t>(length);
    if (labels > kMaxLabels) return false;
    // Layout: header, code, two bytes per label, then the texts. With L = 100 and 3 labels the
    // offsets start at 116 and the texts at 122, so an entry under 122 bytes is refused.
    if (16 + L + 2 * labels > entry.size()) return false;
    for (size_t k = 0; k < labels; ++k) {
        p.offsets[k] = readU16(entry, 16 + L + 2 * k);
        // A label must point inside the code, so an entry with no code can have no labels.
        if (p.offsets[k] >= L) return false;
    }
    size_t pos = 16 + L + 2 * labels;
    if (!readTexts(entry, pos, strings, p.texts)) return false;
    if (!readTexts(entry, pos, labels, p.names)) return false;
    p.codeLength = L;
    return true;
}

} // namespace

bool decodeScriptEntry(std::string_view entry, ScriptSlot& slot) {
    // Parsing goes into a local first, so a refused entry leaves the slot as it was.
    ParsedEntry p;
    if (!parseEntry(entry, p)) return false;
    const size_t L = p.codeLength;
    if (slot.code.size() != kCodeBufferSize) slot.create();
    std::copy(entry.begin() + 16, entry.begin() + 16 + static_cast<std::ptrdiff_t>(L), slot.code.begin());
    // Clears the rest of the fixed-size buffer so that no code of a previous, longer script
    // remains behind the new one.
    std::fill(slot.code.begin() + static_cast<std::ptrdiff_t>(L), slot.code.end(), 0);
    slot.codeLength = static_cast<int32_t>(L);
    slot.labelOffsets = p.offsets;
    slot.strings = std::move(p.texts);
    slot.labelNames = std::move(p.names);
    slot.sourceTable = nullptr;
    slot.sourceIndex = -1;
    return true;
}

bool looksLikeCompiledScript(std::string_view entry) {
    ParsedEntry p;
    // The compiler always closes the code with the end byte 0.
    return parseEntry(entry, p) && p.codeLength > 0 && entry[16 + p.codeLength - 1] == 0;
}

ScriptEntryRef findScriptEntry(const ArchiveSet& a, std::string_view name) {
    std::string upper = sjisUpper(name);
    for (int s = 9; s >= 1; --s) {
        if (!a.append[s].present) continue;
        int i = a.append[s].findKind(upper, EntryScript);
        if (i >= 0) return {&a.append[s], i};
    }
    for (int s = 2; s >= 0; --s) {
        int i = a.script[s].find(upper);
        if (i >= 0) return {&a.script[s], i};
    }
    return {};
}

namespace {

// The entry's bytes, unscrambled when its archive is scrambled.
std::optional<std::string> readEntry(const ScriptEntryRef& ref, std::string_view key) {
    const ArchiveTable& t = *ref.table;
    size_t i = static_cast<size_t>(ref.index);
    auto bytes = readFileAt(t.file, static_cast<uint64_t>(t.offsets[i]),
                            static_cast<size_t>(t.sizes[i]));
    // A short read counts as a failure, so a truncated entry is never unscrambled or parsed.
    if (!bytes || bytes->size() != static_cast<size_t>(t.sizes[i])) return std::nullopt;
    if (t.scrambled) unscrambleEntry(*bytes, key);
    return bytes;
}

} // namespace

int loadScriptEntry(const ArchiveSet& a, std::string_view key, std::string_view name,
                    ScriptSlot& slot) {
    ScriptEntryRef ref = findScriptEntry(a, name);
    if (!ref.table) return 1;
    auto bytes = readEntry(ref, key);
    if (!bytes || !decodeScriptEntry(*bytes, slot)) return 1;
    const size_t i = static_cast<size_t>(ref.index);
    // A table may hold fewer message bases than entries; the missing ones count as 0.
    slot.messageBase = i < ref.table->messageBases.size() ? ref.table->messageBases[i] : 0;
    // Set after decoding, because decodeScriptEntry resets both source fields.
    slot.sourceTable = ref.table;
    slot.sourceIndex = ref.index;
    return 0;
}

bool scriptKeyLooksWrong(const ArchiveSet& a, std::string_view key, std::string_view name) {
    ScriptEntryRef ref = findScriptEntry(a, name);
    // A missing name or an unscrambled archive says nothing about the key, so neither counts as a
    // wrong one; a failed read below gives false too.
    if (!ref.table || !ref.table->scrambled) return false;
    auto bytes = readEntry(ref, key);
    return bytes && !looksLikeCompiledScript(*bytes);
}

int loadScriptEntry(Engine& engine, std::string_view name, int slot) {
    if (slot < 0 || slot >= kScriptSlotCount) return 1;
    return loadScriptEntry(engine.archives, engine.settings.scriptKey, name,
                           engine.scriptSlots[static_cast<size_t>(slot)]);
}

} // namespace qarn
