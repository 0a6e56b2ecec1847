// Colours of screenshots in tests: one pixel as red, green and blue, and the
// drawing library's "over" blend that predicts a blended pixel.
#pragma once

#include <cstdint>
#include <ostream>

namespace qarn::test {

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// The colour of a 0xAARRGGBB pixel.
inline Rgb rgbOf(uint32_t pixel) { return {int(pixel >> 16 & 0xFF), int(pixel >> 8 & 0xFF), int(pixel & 0xFF)}; }

// The "over" blend of source s onto target d at weight a, per channel
// div255(s x a + d x (255 - a)).
inline Rgb over(Rgb s, Rgb d, int a) {
    auto channel = [a](int sv, int dv) {
        const int t = sv * a + dv * (255 - a) + 128;
        return (t + (t >> 8)) >> 8;
    };
    return {channel(s.r, d.r), channel(s.g, d.g), channel(s.b, d.b)};
}

} // namespace qarn::test
