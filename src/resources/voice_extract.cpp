/*
 * Searches the append archives from slot 9 down, copies the first voice entry of that name into
 * the temporary folder and returns its path, so a higher slot overrides a lower one.
 */
#include "resources/voice_extract.h"

#include <cstdio>

#include "resources/movies.h"
#include "resources/temp_media.h"
#include "engine.h"

namespace qarn {

std::filesystem::path extractVoice(Engine& e, std::string_view name) {
    const std::string upper = mediaEntryName(name);
    for (int slot = 9; slot >= 1; --slot) {
        const ArchiveTable& t = e.archives.append[static_cast<size_t>(slot)];
        if (!t.present) continue;
        const int index = t.findKind(upper, EntryVoice);
        if (index < 0) continue;
        auto folder = mediaFolder(e);
        if (!folder) return {};
        char file[40];
        // Slot 3, index 42 gives voice3_00042.ogg, so entries of different archives do not share a
        // file.
        std::snprintf(file, sizeof file, "voice%d_%05d.ogg", slot, index);
        const std::filesystem::path target = *folder / file;
        // Recorded before the copy, so it names the target even when the copy fails.
        e.media.lastVoiceFile = target;
        const size_t i = static_cast<size_t>(index);
        if (!copyEntryToFile(t.file, t.offsets[i], t.sizes[i], target)) return {};
        return target;
    }
    return {};
}

} // namespace qarn
