// The pixel-image operations (see pixel_ops.h). The blend over uses the row
// kernels of draw_kernels.h; the rest is plain code.
#include "platform/graphics/pixel_ops.h"

#include <algorithm>

#include "platform/graphics/graphics.h"

namespace qarn {

namespace {

// Gives the surface only when it holds direct pixels; a missing handle and a paletted image both
// come back as null, so callers answer -1 for either.
Surface* image32(Graphics& g, int handle) {
    Surface* s = g.imageSurface(handle);
    return s && !s->palette ? s : nullptr;
}

// The new image has the source's size, so one running index serves both. Paletted sources are
// resolved through their colour table, and without alpha every pixel's top byte is forced to 255.
int copyImage(Graphics& g, int src, bool alpha) {
    Surface* s = g.imageSurface(src);
    if (!s) return -1;
    int copy = g.makeImage(s->width, s->height, alpha);
    if (copy == -1) return -1;
    Surface* d = g.imageSurface(copy);
    for (size_t i = 0; i < d->pixels.size(); ++i) {
        uint32_t p = s->palette ? s->colours[s->indices[i]] : s->pixels[i];
        d->pixels[i] = alpha ? p : p | 0xFF000000u;
    }
    return copy;
}

// The part of a w x h source placed at (x, y) that lands inside the target:
// source columns [c0, c1), rows [r0, r1).
struct Overlap {
    int64_t c0, c1, r0, r1;
    bool empty() const { return c1 <= c0 || r1 <= r0; }
};
// Clamping both ends to 0..w makes a source that misses the target come out empty. With w = 10, x
// = -3 and a target 5 wide, c0 = 3 and c1 = 8, so columns 3 to 7 land on 0 to 4.
Overlap overlap(int64_t w, int64_t h, int64_t x, int64_t y, const Surface& target) {
    return {std::clamp<int64_t>(-x, 0, w), std::clamp<int64_t>(target.width - x, 0, w),
            std::clamp<int64_t>(-y, 0, h), std::clamp<int64_t>(target.height - y, 0, h)};
}

} // namespace

int copyImageWithoutAlpha(Graphics& g, int src) { return copyImage(g, src, false); }
int copyImageWithAlpha(Graphics& g, int src) { return copyImage(g, src, true); }

// The source may be paletted, but the destination must not be.
int blitImage(Graphics& g, int src, int dst, int x, int y) {
    const Surface* s = g.imageSurface(src);
    if (!s || !image32(g, dst)) return -1;
    return g.copyImageRect(src, 0, 0, s->width, s->height, dst, x, y);
}

int blendImageRect(Graphics& g, int src, int sx, int sy, int sw, int sh, int dst, int x, int y,
                   TargetAlpha alpha) {
    Surface* s = image32(g, src);
    Surface* d = image32(g, dst);
    if (!s || !d) return -1;
    // Clip the source rectangle to the source.
    int64_t x0 = std::max(sx, 0), y0 = std::max(sy, 0);
    // Summed in 64 bits, since sx + sw can pass the int range.
    int64_t x1 = std::min<int64_t>(int64_t{sx} + sw, s->width), y1 = std::min<int64_t>(int64_t{sy} + sh, s->height);
    if (sw <= 0 || sh <= 0 || x1 <= x0 || y1 <= y0) return 0;
    // Whatever was clipped off the source's left or top moves the destination by as much: sx = -2
    // with x = 5 starts at 7.
    const int64_t px = int64_t{x} + (x0 - sx), py = int64_t{y} + (y0 - sy);
    Overlap o = overlap(x1 - x0, y1 - y0, px, py, *d);
    if (o.empty()) return 0;
    std::vector<uint32_t> same;
    const uint32_t* base = s->pixels.data();
    // Blending an image onto itself reads from a snapshot, otherwise rows already written would be
    // read again as source.
    if (s == d) {
        same = s->pixels;
        base = same.data();
    }
    const auto& k = draw::kernels(draw::bestKernelLevel());
    for (int64_t r = o.r0; r < o.r1; ++r) {
        const uint32_t* from = base + (y0 + r) * s->width + x0 + o.c0;
        uint32_t* to = d->pixels.data() + (py + r) * d->width + px + o.c0;
        k.blendOver(to, from, static_cast<int>(o.c1 - o.c0), alpha == TargetAlpha::Keep);
    }
    return 0;
}

int blendImage(Graphics& g, int src, int dst, int x, int y, TargetAlpha alpha) {
    const Surface* s = g.imageSurface(src);
    if (!s) return -1;
    return blendImageRect(g, src, 0, 0, s->width, s->height, dst, x, y, alpha);
}

int maskBlendImage(Graphics& g, int src, int dst, int mask) {
    Surface* s = image32(g, src);
    Surface* d = image32(g, dst);
    const Surface* m = g.imageSurface(mask);
    if (!s || !d || !m) return -1;
    // Only the top-left area common to all three images is touched.
    const int w = std::min({s->width, d->width, m->width});
    const int h = std::min({s->height, d->height, m->height});
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const size_t at = static_cast<size_t>(y) * m->width + x;
            // A paletted mask supplies its raw index as the weight, not the colour behind it;
            // otherwise the lowest byte of the pixel counts.
            const uint32_t mv = m->palette ? m->indices[at] : (m->pixels[at] & 0xFF);
            // Skipping keeps the target exact: the weights sum to 255 but the shift divides by
            // 256, so a channel of 255 would drop to 254.
            if (mv == 0) continue;
            const uint32_t sp = s->pixels[static_cast<size_t>(y) * s->width + x];
            uint32_t& dp = d->pixels[static_cast<size_t>(y) * d->width + x];
            uint32_t out = 0;
            // All four bytes are mixed, alpha included. With mv = 128, a target of 100 and a
            // source of 200 give (12700 + 25600) >> 8 = 149.
            for (int c = 0; c < 32; c += 8)
                out |= (((255 - mv) * ((dp >> c) & 0xFF) + ((sp >> c) & 0xFF) * mv) >> 8) << c;
            dp = out;
        }
    }
    return 0;
}

namespace {
// Fills columns [from, to) of one row, dropping whatever lies outside the surface, so callers may
// pass unclipped spans.
void fillSpan(Surface& s, int64_t row, int64_t from, int64_t to, uint32_t value) {
    if (row < 0 || row >= s.height) return;
    from = std::max<int64_t>(from, 0);
    to = std::min<int64_t>(to, s.width);
    if (to > from) std::fill_n(s.pixels.data() + row * s.width + from, to - from, value);
}
} // namespace

int fillImageRect(Graphics& g, int image, int x1, int y1, int x2, int y2, uint32_t bgra) {
    Surface* s = image32(g, image);
    if (!s) return -1;
    // Corners may come in either order and the larger one is exclusive: y1 = 8, y2 = 3 fills rows
    // 3 to 7.
    const int64_t top = std::max(std::min(y1, y2), 0), bottom = std::min(std::max(y1, y2), s->height);
    for (int64_t row = top; row < bottom; ++row) fillSpan(*s, row, std::min(x1, x2), std::max(x1, x2), bgra);
    return 0;
}

int outlineImageRect(Graphics& g, int image, int x1, int y1, int x2, int y2, uint32_t bgra) {
    Surface* s = image32(g, image);
    if (!s) return -1;
    const int64_t left = std::min(x1, x2), right = std::max(x1, x2);
    const int64_t top = std::min(y1, y2), bottom = std::max(y1, y2);
    if (right <= left || bottom <= top) return 0;
    // Edges are clipped, not moved: a side beyond the image is simply not drawn.
    fillSpan(*s, top, left, right, bgra);
    fillSpan(*s, bottom - 1, left, right, bgra);
    // The corner rows are already filled, and clamping the range spares walking rows far outside
    // the image.
    for (int64_t row = std::max<int64_t>(top + 1, 0); row < std::min<int64_t>(bottom - 1, s->height); ++row) {
        fillSpan(*s, row, left, left + 1, bgra);
        fillSpan(*s, row, right - 1, right, bgra);
    }
    return 0;
}

} // namespace qarn
