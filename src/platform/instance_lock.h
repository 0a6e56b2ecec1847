// The single-instance guard: an exclusive lock on $XDG_RUNTIME_DIR/NAME.lock.
// Without a runtime folder the lock lies in a private folder of the user's
// own, TMPDIR (or /tmp) + "/qarn-UID", made 0700 and used only when it is a
// real folder (not a link) owned by the user with mode 0700, so that another
// user cannot make the lock first. A second copy fails to take it.
#pragma once

#include <string>

namespace qarn {

class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock() { release(); }
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // False when another process holds the lock (error() then empty) or when
    // the lock cannot be made (error() says why).
    bool acquire(const std::string& name);
    void release();
    bool held() const { return fd_ >= 0; }
    const std::string& error() const { return error_; }

private:
    int fd_ = -1;
    std::string error_;
};

// The folder for the lock when XDG_RUNTIME_DIR is not set, made when
// missing; empty (and `error` set) when it is not safe to use.
std::string privateLockFolder(std::string& error);

} // namespace qarn
