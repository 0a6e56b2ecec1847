/*
 * Takes an flock on a file named after the caller's lock and keeps the descriptor open while the
 * lock is held, so fd_ serves as both handle and held state. acquire drops any earlier lock, picks
 * a folder, then opens and locks the file without waiting; release undoes this and also runs from
 * the destructor. The file stays on disk afterwards, since only the lock on it counts.
 */
#include "platform/instance_lock.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qarn {

std::string privateLockFolder(std::string& error) {
    const char* tmp = std::getenv("TMPDIR");
    // A TMPDIR that is not an absolute path is ignored: with "tmp/x" and user id 1000 the folder
    // is /tmp/qarn-1000.
    const std::string folder =
        std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/qarn-" + std::to_string(getuid());
    if (mkdir(folder.c_str(), 0700) == 0) {
        chmod(folder.c_str(), 0700); // whatever the umask took away
    } else if (errno != EEXIST) {
        error = folder + ": " + std::strerror(errno);
        return {};
    }
    // Checked on the open folder, so that it cannot be swapped between the
    // check and the use.
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0) {
        // Saved first, because lstat can overwrite errno.
        const int why = errno;
        struct stat link {};
        const bool isLink = lstat(folder.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
        error = folder + ": " + (isLink ? "is a link" : std::strerror(why));
        if (fd >= 0) close(fd);
        return {};
    }
    close(fd);
    if (st.st_uid != getuid()) error = folder + ": owned by another user";
    else if ((st.st_mode & 07777) != 0700) error = folder + ": not private (mode is not 0700)";
    return error.empty() ? folder : std::string();
}

bool InstanceLock::acquire(const std::string& name) {
    release();
    error_.clear();
    std::string folder;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) folder = runtime;
    else folder = privateLockFolder(error_);
    if (folder.empty()) return false;
    const std::string path = folder + "/" + name + ".lock";
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        error_ = path + ": " + std::strerror(errno);
        return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // EWOULDBLOCK means that the lock is held elsewhere; error_ stays empty so that callers
        // can tell this from a real failure.
        if (errno != EWOULDBLOCK) error_ = path + ": " + std::strerror(errno);
        close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void InstanceLock::release() {
    if (fd_ < 0) return;
    flock(fd_, LOCK_UN);
    close(fd_);
    fd_ = -1;
}

} // namespace qarn
