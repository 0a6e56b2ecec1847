/*
 * Copies a movie out of the archive into the media folder and deletes it after use. The two steps
 * share e.media.lastMovieFile, which remembers one path, so finishMovie belongs between one
 * prepareMovie and the next.
 */
#include "resources/movies.h"

#include <cstdio>

#include "platform/text_encoding.h"
#include "resources/temp_media.h"
#include "engine.h"

namespace qarn {

std::string mediaEntryName(std::string_view name) {
    std::string upper = sjisUpper(name);
    if (size_t at = upper.find(".MPG"); at != std::string::npos) upper.erase(at, 4);
    return upper;
}

std::filesystem::path prepareMovie(Engine& e, std::string_view name) {
    const ArchiveTable& table = e.archives.movie;
    const int index = table.find(mediaEntryName(name));
    if (index < 0) return {};
    auto folder = mediaFolder(e);
    if (!folder) return {};
    // The file is named after the entry, not the data's text, so that no
    // name from the archive can point the copy elsewhere.
    char file[32];
    std::snprintf(file, sizeof file, "movie%05d.mpg", index);
    const std::filesystem::path target = *folder / file;
    // Remembered before the copy is made, so finishMovie also removes a partial file left by a
    // failed copy.
    e.media.lastMovieFile = target;
    const size_t i = static_cast<size_t>(index);
    if (completeCopyExists(target, table.sizes[i])) return target;
    if (!copyEntryToFile(table.file, table.offsets[i], table.sizes[i], target)) return {};
    return target;
}

void finishMovie(Engine& e) {
    std::filesystem::path& last = e.media.lastMovieFile;
    if (last.empty()) return;
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::error_code ec;
        // Removing a file that does not exist sets no error, so the path is then forgotten too.
        std::filesystem::remove(last, ec);
        if (!ec) {
            last.clear();
            return;
        }
    }
}

} // namespace qarn
