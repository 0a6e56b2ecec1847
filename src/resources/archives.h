// The mounted archives of the game folder: every family with its slots, the
// kit packs (plain folders named like the archive without ".qnd"), the music
// source and the movie table, and the lookups on them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/game_folder.h"
#include "resources/archive_table.h"

namespace qarn {

constexpr int kArchiveSlots = 10;

enum class MusicSource { OggFiles, Archive };

// A kit pack slot: whether its folder exists, and the prefix that names its
// entries as a data path ("qn_cv\", "qn_cv2\", ...).
struct KitPack {
    bool present = false;
    std::string prefix;
};

struct ArchiveSet {
    std::array<ArchiveTable, kArchiveSlots> append;  // slots 1-9 used
    std::array<ArchiveTable, 3> script;
    std::array<ArchiveTable, kArchiveSlots> image;
    ArchiveTable music;
    ArchiveTable movie;
    MusicSource musicSource = MusicSource::OggFiles;
    std::array<KitPack, kArchiveSlots> voice, effect, picture;
};

// File names of the families ("%d" numbering as the engine names them).
std::string appendArchiveName(int slot);   // slot 1-9: qn_apnd<slot>.qnd
std::string scriptArchiveName(int slot);   // 0: qn_scr.qnd, 1-2: qn_scr<slot+1>.qnd
std::string imageArchiveName(int slot);    // 0: qn_gra.qnd, 1-9: qn_gra<slot+1>.qnd
std::string kitPackName(std::string_view base, int slot); // qn_cv.qnd, qn_cv2.qnd...

// Mounts every family in the fixed order. `cdDir` is the optical-drive
// folder (file-system path, may be empty), only used to find "qn_anim.qnd".
// Returns 0, or 1 when "qn_scr.qnd" cannot be opened.
int mountArchives(ArchiveSet& archives, const GameFolder& folder, const std::string& cdDir);

// Reads one table-of-contents file into `table` (present flag, magic check,
// table). Returns whether the file was opened.
bool mountTable(ArchiveTable& table, ArchiveFamily family, const std::string& dataName,
                const std::filesystem::path& file);

// A picture with this name can be shown (see the rules at the definition).
bool imageExists(const ArchiveSet& archives, const GameFolder& folder, std::string_view name);

// Offset of the entry "M%02d" in the music file.
std::optional<int32_t> findMusicTrack(const ArchiveSet& archives, int number);

} // namespace qarn
