/*
 * Packs entries into one string: a header and table of fixed size first, then the data of each
 * entry in the order given. Assigning message bases is a separate step for the caller to run
 * beforehand, because buildArchive writes the bases it is handed and does not sort. The size
 * limits are checked before the output string is created.
 */
#include "resources/archive_writer.h"

#include <algorithm>

#include "platform/text_encoding.h"
#include "resources/bytes.h"
#include "resources/script_scramble.h"

namespace qarn {

std::string_view archiveMagic(ArchiveFamily family) {
    switch (family) {
    case ArchiveFamily::Append: return "QNA2";
    case ArchiveFamily::Script: return "QNE0";
    case ArchiveFamily::Image: return "QNG1";
    case ArchiveFamily::Music: return "QNM0";
    default: return "QNV0";
    }
}

int compiledLineCount(std::string_view compiled) {
    return compiled.size() < 16 ? 0 : readU16(compiled, 12);
}

void assignMessageBases(std::vector<PackEntry>& scripts) {
    std::stable_sort(scripts.begin(), scripts.end(), [](const PackEntry& a, const PackEntry& b) {
        return sjisUpper(a.name) < sjisUpper(b.name);
    });
    int64_t base = 0;
    for (PackEntry& e : scripts) {
        // Line counts of 10, 0 and 5 give the bases 0, 10 and 10.
        e.messageBase = static_cast<int32_t>(base);
        base += compiledLineCount(e.data);
    }
}

std::optional<std::string> buildArchive(ArchiveFamily family, std::vector<PackEntry> entries,
                                        std::string_view scriptKey, std::string& error) {
    const bool append = family == ArchiveFamily::Append;
    if (entries.size() > 65535) {
        error = "more than 65535 entries";
        return std::nullopt;
    }
    size_t longest = 0;
    for (PackEntry& e : entries) {
        e.name = sjisUpper(e.name);
        if (e.name.empty() || e.name.find('\0') != std::string::npos) {
            error = "an entry name is empty or holds a NUL byte";
            return std::nullopt;
        }
        longest = std::max(longest, e.name.size());
    }
    // Longest name, its NUL and three 4-byte numbers, plus the kind byte for append. A longest
    // name of 8 bytes in a script archive gives r = 21, with the numbers at 9, 13 and 17.
    const size_t r = longest + (append ? 14 : 13);
    if (r > 65535) {
        error = "an entry name is too long";
        return std::nullopt;
    }
    const size_t tableEnd = kArchiveHeaderSize + r * entries.size();
    uint64_t total = tableEnd;
    for (const PackEntry& e : entries) total += e.data.size();
    // readRecords takes size and offset as signed 32-bit numbers and drops negative ones.
    if (total > 0x7FFFFFFF) {
        error = "the archive would pass 2 GiB";
        return std::nullopt;
    }
    // The zero fill supplies the NUL after each name and the unused header bytes.
    std::string out(tableEnd, '\0');
    std::copy_n(archiveMagic(family).begin(), 4, out.begin());
    writeU16(out, 4, static_cast<uint32_t>(r));
    writeU16(out, 6, static_cast<uint32_t>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        PackEntry& e = entries[i];
        size_t rec = kArchiveHeaderSize + i * r;
        std::copy(e.name.begin(), e.name.end(), out.begin() + static_cast<std::ptrdiff_t>(rec));
        if (append) writeU8(out, rec + r - 13, static_cast<uint8_t>(e.kind));
        writeU32(out, rec + r - 12, static_cast<uint32_t>(e.messageBase));
        writeU32(out, rec + r - 8, static_cast<uint32_t>(e.data.size()));
        // out ends where this entry's data will start, so the offset must be taken before the data
        // is appended.
        writeU32(out, rec + r - 4, static_cast<uint32_t>(out.size()));
        if (family == ArchiveFamily::Script) scrambleEntry(e.data, scriptKey);
        out += e.data;
    }
    return out;
}

} // namespace qarn
