// PNG files of one opaque colour for tests that check pixels.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/graphics/png_writer.h"
#include "support/rgb.h"

namespace qarn::test {

// Writes an opaque w x h picture of one colour as a PNG file.
inline bool writeColourPng(const std::filesystem::path& path, int w, int h, Rgb c) {
    std::vector<uint32_t> px(size_t(w) * size_t(h), 0xFF000000u | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b));
    std::filesystem::create_directories(path.parent_path());
    return writePng(path.string(), px.data(), w, h, w);
}

} // namespace qarn::test
