#include "resources/temp_media.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine.h"

namespace qarn {

std::optional<std::filesystem::path> mediaFolder(Engine& e) {
    std::error_code ec;
    if (!e.folders.temp.empty() && std::filesystem::is_directory(e.folders.temp, ec))
        return e.folders.temp;
    auto made = makePrivateTempFolder();
    if (made) e.folders.temp = *made;
    return made;
}

bool completeCopyExists(const std::filesystem::path& path, int64_t size) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return false;
    return S_ISREG(st.st_mode) && st.st_size == size;
}

bool copyEntryToFile(const std::filesystem::path& source, int64_t offset, int64_t size,
                     const std::filesystem::path& target) {
    if (offset < 0 || size < 0) return false;
    const int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    std::string tmpl = target.string() + ".XXXXXX";
    const int out = mkostemp(tmpl.data(), O_CLOEXEC);
    if (out < 0) {
        close(in);
        return false;
    }
    bool ok = true;
    std::vector<char> buffer(static_cast<size_t>(std::min<int64_t>(size, int64_t(kMediaCopyPiece))));
    int64_t done = 0;
    while (ok && done < size) {
        const size_t piece = static_cast<size_t>(std::min<int64_t>(size - done, int64_t(buffer.size())));
        size_t got = 0;
        while (got < piece) {
            const ssize_t r = pread(in, buffer.data() + got, piece - got, offset + done + int64_t(got));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) {
                ok = false;
                break;
            }
            got += static_cast<size_t>(r);
        }
        for (size_t put = 0; ok && put < got;) {
            const ssize_t w = write(out, buffer.data() + put, got - put);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) ok = false;
            else put += static_cast<size_t>(w);
        }
        done += int64_t(got);
    }
    if (ok && fsync(out) != 0) ok = false;
    close(in);
    if (close(out) != 0) ok = false;
    // rename() replaces a link at the target instead of following it.
    if (ok && rename(tmpl.c_str(), target.c_str()) != 0) ok = false;
    if (!ok) unlink(tmpl.c_str());
    return ok;
}

} // namespace qarn
