#include "platform/atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qarn {
namespace {

std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The umask from /proc (Linux 4.7 and later); without it the umask is read
// by setting it and putting it back at once.
unsigned currentUmask() {
    if (FILE* f = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, f))
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(f);
        if (found) return mask & 0777;
    }
    const mode_t old = umask(022);
    umask(old);
    return static_cast<unsigned>(old) & 0777;
}

void syncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

} // namespace

unsigned newFileMode() { return 0666u & ~currentUmask(); }

bool AtomicFileWriter::fail(const std::string& why) {
    failed_ = true;
    if (error_.empty()) error_ = path_ + ": " + why;
    return false;
}

bool AtomicFileWriter::open(const std::string& path) {
    discard();
    path_ = path;
    error_.clear();
    failed_ = false;
    if (path.empty() || path.back() == '/') return fail("not a file name");
    // mkstemp creates with O_EXCL: an existing name, a link included, is
    // never opened, and a new one is tried instead.
    std::string tmpl = path + ".tmpXXXXXX";
    int fd = mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0) return fail(std::strerror(errno));
    fd_ = fd;
    temp_ = tmpl;
    // Reading the new file's times makes the kernel stamp the writes that
    // follow with fine-grained times (multigrain timestamps): a file written
    // just after another then reads as newer, which up-to-date checks need.
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return fail("not a regular file");
    return true;
}

bool AtomicFileWriter::write(const void* data, size_t size) {
    if (fd_ < 0) return fail("not open");
    if (failed_) return false;
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd_, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail(n < 0 ? std::strerror(errno) : "nothing written");
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool AtomicFileWriter::commit() {
    if (fd_ < 0) return fail("not open");
    bool ok = !failed_;
    // A replaced regular file keeps its permission bits; a new one (or one
    // replacing a link) follows the umask.
    struct stat st {};
    unsigned mode = newFileMode();
    if (lstat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode)) mode = st.st_mode & 07777;
    if (ok && fchmod(fd_, static_cast<mode_t>(mode)) != 0) ok = fail(std::strerror(errno));
    if (ok && fsync(fd_) != 0) ok = fail(std::strerror(errno));
    if (close(fd_) != 0 && ok) ok = fail(std::strerror(errno));
    fd_ = -1;
    if (ok && std::rename(temp_.c_str(), path_.c_str()) != 0) ok = fail(std::strerror(errno));
    if (!ok) {
        unlink(temp_.c_str());
        temp_.clear();
        return false;
    }
    temp_.clear();
    syncFolder(folderOf(path_));
    return true;
}

void AtomicFileWriter::discard() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!temp_.empty()) unlink(temp_.c_str());
    temp_.clear();
}

bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string* error) {
    AtomicFileWriter w;
    bool ok = w.open(path) && w.write(bytes) && w.commit();
    if (!ok && error) *error = w.error();
    return ok;
}

bool copyFileAtomically(const std::string& from, const std::string& to, std::string* error) {
    auto failWith = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0) return failWith(from + ": " + std::strerror(errno));
    struct stat st {};
    if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(in);
        return failWith(from + ": not a regular file");
    }
    AtomicFileWriter out;
    bool ok = out.open(to);
    char buffer[65536];
    while (ok) {
        ssize_t n = read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close(in);
            return failWith(from + ": " + std::strerror(errno));
        }
        if (n == 0) break;
        ok = out.write(buffer, static_cast<size_t>(n));
    }
    close(in);
    if (ok && out.commit()) return true;
    return failWith(out.error());
}

} // namespace qarn
