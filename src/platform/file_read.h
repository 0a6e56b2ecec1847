// Reading a file of outside data with a size cap that fits its format: only
// regular files are read (a pipe, a device or a folder is refused without
// blocking), and never more than the cap.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace qarn {

enum class PastCap {
    Cut,    // read the first `cap` bytes, ignore the rest
    Refuse, // a larger file is refused
};

struct FileReadError {
    bool missing = false; // the file does not exist (the usual "not there")
    std::string message;  // "PATH: reason" for every refusal
};

std::optional<std::string> readRegularFile(const std::string& path, size_t cap, PastCap past,
                                           FileReadError* error = nullptr);

} // namespace qarn
