/*
 * Reads a regular file into a string by opening it first and examining the descriptor afterwards,
 * so the type and size checks apply to the very file that is read, even if the path is replaced
 * meanwhile. Failures after and including the open go through one lambda that fills the optional
 * error; a success leaves it untouched.
 */
#include "platform/file_read.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qarn {

std::optional<std::string> readRegularFile(const std::string& path, size_t cap, PastCap past,
                                           FileReadError* error) {
    auto refuse = [&](const std::string& why, bool missing = false) -> std::optional<std::string> {
        if (error) *error = {missing, path + ": " + why};
        return std::nullopt;
    };
    // O_NONBLOCK: opening a pipe must not wait for a writer.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return refuse(std::strerror(errno), errno == ENOENT);
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return refuse("not a regular file");
    }
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    if (size > cap && past == PastCap::Refuse) {
        close(fd);
        return refuse("too large (" + std::to_string(size) + " bytes, at most " +
                      std::to_string(cap) + " are read)");
    }
    // The size seen by fstat fixes the buffer, so bytes appended later are not read.
    std::string out(static_cast<size_t>(size < cap ? size : cap), '\0');
    size_t got = 0;
    while (got < out.size()) {
        ssize_t n = read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // close may change errno, so the reason is saved first.
            int e = errno;
            close(fd);
            return refuse(std::strerror(e));
        }
        if (n == 0) break; // shrank meanwhile
        got += static_cast<size_t>(n);
    }
    close(fd);
    out.resize(got);
    return out;
}

} // namespace qarn
