// Tables of contents of the engine's own archive files.
//
// Layout (little-endian): bytes 0-3 magic, 4-5 recordSize R, 6-7 entryCount
// N, 8-15 unused, then N records of R bytes. A record holds the NUL-ended
// entry name from byte 0; its numeric fields count back from the record's
// end: R-13 entryKind (append archives only, signed byte), R-12 messageBase,
// R-8 size, R-4 offset (signed 32-bit each, offset from the file start).
//
// Tables are outside data: a record size too small to hold the fields makes
// the whole table empty; an entry whose name has no NUL before the numeric
// fields, or whose size or offset is negative or reaches past the end of the
// file, is dropped (never found).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qarn {

enum class ArchiveFamily { Append, Script, Image, Music, Movie };

// Entry kinds of append archives.
enum EntryKind : int8_t { EntryScript = 0, EntryPicture = 1, EntryVoice = 2 };

constexpr size_t kArchiveHeaderSize = 16;

// The smallest record that holds a one-byte name with its NUL... and the
// numeric fields: 1 + 12, and one more for the kind byte of append archives.
constexpr size_t minimumRecordSize(ArchiveFamily f) { return f == ArchiveFamily::Append ? 14 : 13; }

struct ArchiveTable {
    std::string dataName;          // the file's name as the engine names it (Shift-JIS)
    std::filesystem::path file;    // where it was found
    bool present = false;          // the file was opened
    bool scrambled = false;        // script tables: entries are scrambled
    std::vector<std::string> names; // upper-cased, in file order
    std::vector<int32_t> offsets;
    std::vector<int32_t> sizes;
    std::vector<int8_t> kinds;          // append archives
    std::vector<int32_t> messageBases;  // append and script archives

    size_t size() const { return names.size(); }
    // Index of the first entry with this name (upper-cased by the caller),
    // or -1.
    int find(std::string_view upperName) const;
    // As find, but only entries of the given kind (append archives).
    int findKind(std::string_view upperName, int kind) const;
    void clearEntries();
};

// Checks the magic bytes of a family (music and movie files have none).
bool archiveMagicMatches(ArchiveFamily family, std::string_view header);

// Fills `table` from the header and records (`bytes` = the start of the
// file, at least the header and N x R bytes of records) of a file of
// `fileSize` bytes. The magic is not checked here. Returns false, with the
// table empty, when the table as a whole is unusable.
bool parseArchiveTable(std::string_view bytes, uint64_t fileSize, ArchiveFamily family,
                       ArchiveTable& table);

// As parseArchiveTable for a file that may be shorter than its table says
// (the inspection tool's reading): the records `bytes` holds whole are
// read, and the result is the number of entries that lie past the end of
// the file (records cut off, or data reaching beyond `fileSize`). nullopt
// when the header is short or the record size too small.
std::optional<size_t> parseTruncatedArchiveTable(std::string_view bytes, uint64_t fileSize,
                                                 ArchiveFamily family, ArchiveTable& table);

// Number of bytes to read from the start of the file to parse its table:
// the header, then N x R from it (0 when the header itself is short).
size_t archiveTableBytes(std::string_view header);

} // namespace qarn
