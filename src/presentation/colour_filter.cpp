/*
 * Recolours packed 32-bit pixels in place, by scaling the colour channels with a filter word's
 * factors or by inverting them.
 */
#include "presentation/colour_filter.h"

namespace qarn {

void applyColourFilter(std::span<uint32_t> pixels, int32_t filterWord) {
    const uint32_t f = static_cast<uint32_t>(filterWord);
    if (f == 0) return;
    const uint32_t fb = f & 0xFF, fg = (f >> 8) & 0xFF, fr = (f >> 16) & 0xFF;
    const uint32_t mode = (f >> 24) & 7;
    if (mode > 1) return;
    for (uint32_t& p : pixels) {
        const uint32_t b = p & 0xFF, g = (p >> 8) & 0xFF, r = (p >> 16) & 0xFF;
        uint32_t nb, ng, nr;
        if (mode == 0) {
            const uint32_t t = (b + g + r) / 3;
            // Factors count in 256ths but reach only 255, so even the largest darkens slightly:
            // 255 x 255 >> 8 = 254.
            nb = (t * fb) >> 8, ng = (t * fg) >> 8, nr = (t * fr) >> 8;
        } else {
            nb = (b * fb) >> 8, ng = (g * fg) >> 8, nr = (r * fr) >> 8;
        }
        p = (p & 0xFF000000u) | nr << 16 | ng << 8 | nb;
    }
}

void applyNegative(std::span<uint32_t> pixels) {
    for (uint32_t& p : pixels) p ^= 0x00FFFFFFu;
}

} // namespace qarn
