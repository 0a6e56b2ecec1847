// Crash-safe file replacement, the one way the engine and qnd write files.
//
// The new contents go to a temporary file made with mkstemp in the target's
// folder (an exclusive create, so a link planted there is never followed),
// are flushed and synced, and are renamed over the target; the folder is
// synced after. A crash leaves either the old or the new file, never a mix.
// A new file gets 0666 less the umask; a replaced regular file keeps its
// permission bits. A link at the target itself is replaced, not followed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qarn {

// A file being written. Nothing is visible at the target until commit();
// destroying an uncommitted writer removes its temporary file.
class AtomicFileWriter {
public:
    AtomicFileWriter() = default;
    ~AtomicFileWriter() { discard(); }
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Creates the temporary file for `path`. False (with error()) on failure.
    bool open(const std::string& path);
    // Appends bytes; a failure is remembered and makes commit() fail.
    bool write(const void* data, size_t size);
    bool write(std::string_view bytes) { return write(bytes.data(), bytes.size()); }
    // Flushes, syncs, sets the mode, renames over the target, syncs the folder.
    bool commit();
    // Removes the temporary file, leaving the target as it was.
    void discard();
    bool isOpen() const { return fd_ >= 0; }
    // Why the last step failed: "PATH: reason".
    const std::string& error() const { return error_; }

private:
    bool fail(const std::string& why);
    int fd_ = -1;
    bool failed_ = false;
    std::string path_, temp_, error_;
};

// The whole file at once. False (and the old file untouched) when any step
// fails; `error`, when given, then says why.
bool writeFileAtomically(const std::string& path, std::string_view bytes,
                         std::string* error = nullptr);

// Copies a regular file (never a device or a pipe) through the
// writer above.
bool copyFileAtomically(const std::string& from, const std::string& to,
                        std::string* error = nullptr);

// The permission bits a new file gets: 0666 less the process umask (read
// without changing it).
unsigned newFileMode();

} // namespace qarn
