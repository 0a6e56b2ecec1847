// The engine's window icon, drawn in code: a 32 x 32 rounded tile with a
// ring and tail (a "Q"), so no image file is needed at run time.
#pragma once

#include <cstdint>
#include <vector>

namespace qarn {

constexpr int kWindowIconSize = 32;

// kWindowIconSize x kWindowIconSize pixels, row by row, each 0xAARRGGBB
// (BGRA bytes in memory); the corners outside the tile are transparent.
std::vector<uint32_t> drawWindowIcon();

} // namespace qarn
