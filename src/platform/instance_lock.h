// The single-instance guard: an exclusive lock on
// $XDG_RUNTIME_DIR/NAME.lock (or, without a runtime folder, a per-user file in
// the temporary folder). A second copy fails to take it.
#pragma once

#include <string>

namespace qarn {

class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock() { release(); }
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // False when another process holds the lock (or it cannot be made).
    bool acquire(const std::string& name);
    void release();
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

} // namespace qarn
