/*
 * Turns a compiled script into the bytes of its file and back, and steps through the records in
 * its code. Writing puts the sizes and counts first, and reading checks them against the data
 * before it uses them to take the parts in the same order. The record reader works on the code
 * alone and checks each position itself, so it does not rely on the code having come from a file.
 */
#include "script/compiled_file.h"

#include "platform/atomic_file.h"

namespace qarn {
namespace {

void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
// The casts to uint8_t matter where char is signed: a byte 0xFF would otherwise widen to a
// negative number and spoil the upper bits.
uint32_t get16(std::string_view b, size_t at) { return uint8_t(b[at]) | (uint32_t(uint8_t(b[at + 1])) << 8); }
uint32_t get32(std::string_view b, size_t at) { return get16(b, at) | (get16(b, at + 2) << 16); }

bool fail(std::string* reason, const char* why) {
    if (reason) *reason = why;
    return false;
}

// Reads `count` NUL-terminated texts starting at `at`.
bool readTexts(std::string_view b, size_t& at, size_t end, size_t count, std::vector<std::string>& out) {
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        // A NUL at or past `end` belongs to data behind the payload, so it does not count. On
        // success `at` is left just behind the last NUL, where the next table begins.
        size_t nul = b.find('\0', at);
        if (nul == std::string_view::npos || nul >= end) return false;
        out.emplace_back(b.substr(at, nul - at));
        at = nul + 1;
    }
    return true;
}

} // namespace

std::vector<uint8_t> serializeCompiledScript(const CompiledScript& s) {
    // Two bytes per label position and one NUL per text. Code of 10 bytes, the string "x" and one
    // label "AB" give 10 + 2 + 2 + 3 = 17, a file of 33 bytes.
    size_t payload = s.code.size() + 2 * s.labelOffsets.size();
    for (const auto& t : s.strings) payload += t.size() + 1;
    for (const auto& t : s.labelNames) payload += t.size() + 1;
    std::vector<uint8_t> out;
    out.reserve(kCompiledHeaderSize + payload);
    put32(out, uint32_t(payload));
    put32(out, uint32_t(s.code.size()));
    put16(out, uint32_t(s.strings.size()));
    // This one count covers both label tables when read back, so labelOffsets must be as long as
    // labelNames. A text must hold no NUL, which would end it early.
    put16(out, uint32_t(s.labelNames.size()));
    put16(out, s.lineCount);
    put16(out, 0);
    out.insert(out.end(), s.code.begin(), s.code.end());
    for (uint16_t p : s.labelOffsets) put16(out, p);
    for (const auto& t : s.strings) {
        out.insert(out.end(), t.begin(), t.end());
        out.push_back(0);
    }
    for (const auto& t : s.labelNames) {
        out.insert(out.end(), t.begin(), t.end());
        out.push_back(0);
    }
    return out;
}

bool writeCompiledFile(const std::string& path, const CompiledScript& script) {
    std::vector<uint8_t> bytes = serializeCompiledScript(script);
    return writeFileAtomically(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::optional<CompiledScript> parseCompiledScript(std::string_view b, std::string* reason) {
    if (b.size() < kCompiledHeaderSize) return fail(reason, "shorter than the header"), std::nullopt;
    uint64_t payload = get32(b, 0), codeSize = get32(b, 4);
    size_t stringCount = get16(b, 8), labelCount = get16(b, 10);
    // The subtraction cannot wrap, as the header size was checked first. Data behind the payload
    // is allowed and ignored.
    if (payload > b.size() - kCompiledHeaderSize) return fail(reason, "payload past the end"), std::nullopt;
    if (codeSize == 0 || codeSize > kMaxCodeSize) return fail(reason, "bad code size"), std::nullopt;
    if (labelCount > kMaxLabels) return fail(reason, "more than 256 labels"), std::nullopt;
    // Keeps the copy of the code and the label loop below inside the payload.
    if (codeSize + 2 * labelCount > payload) return fail(reason, "code past the payload"), std::nullopt;
    size_t end = kCompiledHeaderSize + size_t(payload);
    CompiledScript s;
    s.lineCount = uint16_t(get16(b, 12));
    size_t at = kCompiledHeaderSize;
    s.code.assign(b.begin() + at, b.begin() + at + codeSize);
    at += codeSize;
    for (size_t i = 0; i < labelCount; ++i, at += 2) {
        uint16_t p = uint16_t(get16(b, at));
        if (p >= codeSize) return fail(reason, "label past the code"), std::nullopt;
        s.labelOffsets.push_back(p);
    }
    if (!readTexts(b, at, end, stringCount, s.strings)) return fail(reason, "unterminated string"), std::nullopt;
    if (!readTexts(b, at, end, labelCount, s.labelNames)) return fail(reason, "unterminated label"), std::nullopt;
    return s;
}

std::optional<RecordView> recordAt(const std::vector<uint8_t>& code, size_t pos) {
    // Needs the line field, the length and at least the kind byte.
    if (pos + 3 >= code.size()) return std::nullopt;
    RecordView r;
    r.start = pos;
    r.line = static_cast<int16_t>(code[pos] | (code[pos + 1] << 8));
    r.bodyLength = code[pos + 2];
    r.bodyStart = pos + 3;
    // An empty body has no kind byte. Since a body is at least 1 byte, next() always lies beyond
    // `pos`, so a walk from record to record comes to an end. At pos 10 with length 5 the body is
    // 13 to 17 and next() is 18.
    if (r.bodyLength == 0 || r.next() > code.size()) return std::nullopt;
    return r;
}

} // namespace qarn
