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

// The same icon at any size from 1 to kMaxIconSize pixels square (the
// desktop's icon theme sizes), drawn from the same shapes.
constexpr int kMaxIconSize = 1024;
std::vector<uint32_t> drawIcon(int size);

} // namespace qarn
