// Building the engine's table-of-contents archives (used by the game
// maker's tool and by tests). Names are upper-cased; the record size is the
// smallest that holds the longest name with its NUL and the numeric fields
// (name + 13, or + 14 with the kind byte of append archives). Script entries
// of script archives are scrambled with the key.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "resources/archive_table.h"

namespace qarn {

struct PackEntry {
    std::string name;          // Shift-JIS; upper-cased when packed
    std::string data;
    int8_t kind = 0;           // append archives
    int32_t messageBase = 0;   // append and script archives
};

// The archive file's bytes; nullopt (with `error`) when a name is empty,
// too long for a 16-bit record size, the entry count passes 65535 or the
// file would pass 2 GiB.
std::optional<std::string> buildArchive(ArchiveFamily family, std::vector<PackEntry> entries,
                                        std::string_view scriptKey, std::string& error);

// The magic bytes the engine writes for a family.
std::string_view archiveMagic(ArchiveFamily family);

// Line count of a compiled script (header offset 12), 0 for a short file.
int compiledLineCount(std::string_view compiled);

// Gives each compiled script its read-mark base: entries sorted by name,
// each base the sum of the line counts of the scripts before it.
void assignMessageBases(std::vector<PackEntry>& scripts);

} // namespace qarn
