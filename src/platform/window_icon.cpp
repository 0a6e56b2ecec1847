#include "platform/window_icon.h"

#include <algorithm>
#include <cmath>

namespace qarn {
namespace {

// Coverage 0-1 of a pixel by a shape given by its signed distance (negative
// inside), with one pixel of soft edge.
double cover(double distance) { return std::clamp(0.5 - distance, 0.0, 1.0); }

uint32_t mix(uint32_t under, uint32_t over, double amount) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const double a = (under >> shift) & 0xFF, b = (over >> shift) & 0xFF;
        out |= uint32_t(std::lround(a + (b - a) * amount)) << shift;
    }
    return out;
}

} // namespace

std::vector<uint32_t> drawWindowIcon() { return drawIcon(kWindowIconSize); }

std::vector<uint32_t> drawIcon(int size) {
    const int n = std::clamp(size, 1, kMaxIconSize);
    // The shapes are laid out on a 32-unit tile; distances are measured in
    // pixels of this size, so every size keeps one pixel of soft edge.
    const double s = n / 32.0;
    constexpr uint32_t tileTop = 0xFF3A5BA8u, tileBottom = 0xFF1E2F66u;
    constexpr uint32_t ring = 0xFFF4F0FFu, tail = 0xFFFF9AB8u;
    std::vector<uint32_t> pixels(size_t(n) * n, 0);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const double px = (x + 0.5) / s, py = (y + 0.5) / s;
            // Rounded tile, corner radius 7.
            const double r = 7.0, half = 16.0;
            const double qx = std::max(std::abs(px - half) - (half - r), 0.0);
            const double qy = std::max(std::abs(py - half) - (half - r), 0.0);
            const double tileDist = std::hypot(qx, qy) - r;
            const double tileCover = cover(tileDist * s);
            if (tileCover <= 0.0) continue;
            uint32_t c = mix(tileTop, tileBottom, n > 1 ? double(y) / (n - 1) : 0.0);
            // Ring centred a little above the middle.
            const double d = std::hypot(px - 15.0, py - 14.5);
            c = mix(c, ring, cover((std::abs(d - 8.0) - 2.2) * s));
            // Tail from the lower right of the ring outwards.
            const double tx = px - 19.5, ty = py - 20.0;
            const double along = std::clamp((tx + ty) / 2.0, -1.0, 5.5);
            const double dist = std::hypot(tx - along, ty - along);
            c = mix(c, tail, cover((dist - 1.9) * s));
            const uint32_t alpha = uint32_t(std::lround(tileCover * 255.0));
            pixels[size_t(y) * n + x] = (c & 0x00FFFFFFu) | (alpha << 24);
        }
    }
    return pixels;
}

} // namespace qarn
