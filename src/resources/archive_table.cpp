/*
 * Turns the first bytes of an archive into an ArchiveTable and looks names up in it. A caller
 * checks the header with archiveMagicMatches, asks archiveTableBytes how much to read and hands
 * those bytes to a parser. Both parsers empty the entry lists and share readRecords; they differ
 * in whether a table cut short is refused or read as far as it goes. One index addresses the same
 * entry in all the lists that its family fills.
 */
#include "resources/archive_table.h"

#include "platform/text_encoding.h"
#include "resources/bytes.h"

#include <algorithm>

namespace qarn {

int ArchiveTable::find(std::string_view upperName) const {
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == upperName) return static_cast<int>(i);
    return -1;
}

// kinds is filled for append archives alone, so the size test makes this return -1 for other
// families instead of reading past the vector.
int ArchiveTable::findKind(std::string_view upperName, int kind) const {
    for (size_t i = 0; i < names.size(); ++i)
        if (i < kinds.size() && kinds[i] == kind && names[i] == upperName)
            return static_cast<int>(i);
    return -1;
}

// Leaves dataName, file, present and scrambled as they are, which lets mountTable set them before
// it parses.
void ArchiveTable::clearEntries() {
    names.clear();
    offsets.clear();
    sizes.clear();
    kinds.clear();
    messageBases.clear();
}

bool archiveMagicMatches(ArchiveFamily family, std::string_view h) {
    if (family == ArchiveFamily::Music || family == ArchiveFamily::Movie) return true;
    if (h.size() < 4 || h[0] != 'Q' || h[1] != 'N') return false;
    switch (family) {
    case ArchiveFamily::Append: return h[3] == '2';
    case ArchiveFamily::Script: return h[2] == 'E' && h[3] == '0';
    case ArchiveFamily::Image: return h[3] == '1';
    default: return true;
    }
}

size_t archiveTableBytes(std::string_view header) {
    if (header.size() < kArchiveHeaderSize) return 0;
    size_t r = readU16(header, 4), n = readU16(header, 6);
    return kArchiveHeaderSize + r * n;
}

namespace {

// Reads the records that the bytes hold whole (up to N); returns how many
// entries lie past the end of the file: records cut off by it, or whose
// data reaches beyond it. The other bad records are dropped silently.
size_t readRecords(std::string_view bytes, uint64_t fileSize, ArchiveFamily family, size_t r, size_t n,
                   ArchiveTable& table) {
    const bool append = family == ArchiveFamily::Append;
    const bool hasBase = append || family == ArchiveFamily::Script;
    // The callers have checked r against minimumRecordSize, so this cannot wrap and the division
    // below is not by 0. With r = 20 in an append archive, the name has bytes 0-6, the kind byte
    // 7, and the three numbers start at 8, 12 and 16.
    const size_t nameRoom = r - (append ? 13 : 12);
    // With 66 bytes, r = 20 and n = 4, two records are whole and pastEnd starts at 2.
    const size_t whole = std::min(n, (bytes.size() - kArchiveHeaderSize) / r);
    size_t pastEnd = n - whole;
    for (size_t i = 0; i < whole; ++i) {
        std::string_view rec = bytes.substr(kArchiveHeaderSize + i * r, r);
        size_t nul = rec.substr(0, nameRoom).find('\0');
        if (nul == std::string_view::npos) continue;
        int32_t size = readI32(rec, r - 8), offset = readI32(rec, r - 4);
        if (size < 0 || offset < 0) continue;
        // Added as 64-bit values, since two large int32_t values would overflow.
        if (static_cast<uint64_t>(offset) + static_cast<uint64_t>(size) > fileSize) {
            ++pastEnd;
            continue;
        }
        table.names.push_back(sjisUpper(rec.substr(0, nul)));
        table.sizes.push_back(size);
        table.offsets.push_back(offset);
        if (append) table.kinds.push_back(static_cast<int8_t>(rec[r - 13]));
        if (hasBase) table.messageBases.push_back(readI32(rec, r - 12));
    }
    return pastEnd;
}

} // namespace

bool parseArchiveTable(std::string_view bytes, uint64_t fileSize, ArchiveFamily family,
                       ArchiveTable& table) {
    table.clearEntries();
    if (bytes.size() < kArchiveHeaderSize) return false;
    size_t r = readU16(bytes, 4), n = readU16(bytes, 6);
    if (r < minimumRecordSize(family)) return false;
    if (bytes.size() < kArchiveHeaderSize + r * n) return false;
    readRecords(bytes, fileSize, family, r, n, table);
    return true;
}

std::optional<size_t> parseTruncatedArchiveTable(std::string_view bytes, uint64_t fileSize,
                                                 ArchiveFamily family, ArchiveTable& table) {
    table.clearEntries();
    if (bytes.size() < kArchiveHeaderSize) return std::nullopt;
    size_t r = readU16(bytes, 4), n = readU16(bytes, 6);
    if (r < minimumRecordSize(family)) return std::nullopt;
    return readRecords(bytes, fileSize, family, r, n, table);
}

} // namespace qarn
