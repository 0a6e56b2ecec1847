// Writes a BGRA pixel buffer as a PNG file (RGBA, 8 bits per channel),
// through a temporary file renamed over the target.
#pragma once

#include <cstdint>
#include <string>

namespace qarn {

// pitch is in pixels. Returns false (with `error` set) when it cannot write.
bool writePng(const std::string& path, const uint32_t* bgra, int width, int height, int pitch,
              std::string* error = nullptr);

} // namespace qarn
