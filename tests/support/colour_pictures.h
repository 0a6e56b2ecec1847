// Plain colours for tests that check pixels: an RGB triple that prints
// itself, PNG files of one opaque colour and the colour of a pixel.
#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <vector>

#include "platform/graphics/png_writer.h"

namespace qarn::test {

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// The colour of a BGRA pixel.
inline Rgb rgbOf(uint32_t p) { return {int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)}; }

// Writes an opaque w x h picture of one colour as a PNG file.
inline bool writeColourPng(const std::filesystem::path& path, int w, int h, Rgb c) {
    std::vector<uint32_t> px(size_t(w) * size_t(h), 0xFF000000u | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b));
    std::filesystem::create_directories(path.parent_path());
    return writePng(path.string(), px.data(), w, h, w);
}

} // namespace qarn::test
