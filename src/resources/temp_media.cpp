/*
 * Supplies the temporary folder, remembered in the engine once made, and copies a byte range of an
 * archive into a file through a writer that puts the target in place at commit.
 */
#include "resources/temp_media.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine.h"
#include "platform/atomic_file.h"

namespace qarn {

std::optional<std::filesystem::path> mediaFolder(Engine& e) {
    std::error_code ec;
    // A remembered folder that has since disappeared, or cannot be examined, leads to a new one.
    if (!e.folders.temp.empty() && std::filesystem::is_directory(e.folders.temp, ec))
        return e.folders.temp;
    auto made = makePrivateTempFolder();
    if (made) e.folders.temp = *made;
    return made;
}

bool completeCopyExists(const std::filesystem::path& path, int64_t size) {
    struct stat st {};
    // lstat looks at a link itself, so a link to a matching file fails the regular-file test.
    if (lstat(path.c_str(), &st) != 0) return false;
    return S_ISREG(st.st_mode) && st.st_size == size;
}

bool copyEntryToFile(const std::filesystem::path& source, int64_t offset, int64_t size,
                     const std::filesystem::path& target) {
    if (offset < 0 || size < 0) return false;
    const int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    AtomicFileWriter out;
    if (!out.open(target.string())) {
        close(in);
        return false;
    }
    bool ok = true;
    // No larger than the entry: 40 MiB go in pieces of 16, 16 and 8 MiB. A size of 0 skips the
    // loop and commits an empty file.
    std::vector<char> buffer(static_cast<size_t>(std::min<int64_t>(size, int64_t(kMediaCopyPiece))));
    int64_t done = 0;
    while (ok && done < size) {
        const size_t piece = static_cast<size_t>(std::min<int64_t>(size - done, int64_t(buffer.size())));
        size_t got = 0;
        while (got < piece) {
            const ssize_t r = pread(in, buffer.data() + got, piece - got, offset + done + int64_t(got));
            if (r < 0 && errno == EINTR) continue;
            // A return of 0 means the source ended before the entry did, which fails the copy just
            // as an error does.
            if (r <= 0) {
                ok = false;
                break;
            }
            got += static_cast<size_t>(r);
        }
        if (ok) ok = out.write(buffer.data(), got);
        done += int64_t(got);
    }
    close(in);
    // The rename replaces a link at the target instead of following it.
    return ok && out.commit();
}

} // namespace qarn
