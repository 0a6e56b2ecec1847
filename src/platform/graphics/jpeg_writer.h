// Encodes a BGRA pixel buffer as a baseline JPEG (libjpeg-turbo, the alpha
// byte dropped): the frames of numbered-frame sequences made by tests and
// benchmarks.
#pragma once

#include <cstdint>
#include <vector>

namespace qarn {

// pitch is in pixels; quality 1..100 (clamped). Empty when it cannot
// encode (a size of 0 or past the picture limits).
std::vector<uint8_t> encodeJpeg(const uint32_t* bgra, int width, int height, int pitch, int quality = 90);

} // namespace qarn
