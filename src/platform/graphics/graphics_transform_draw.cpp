// qarn::Graphics: the transformed draws - rotated and scaled about a centre,
// and quadrilaterals as two affine triangles. Both map each target pixel's
// centre back into the source in 16.16 fixed point and sample a row at a time.
#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/graphics/graphics.h"

namespace qarn {

namespace {

constexpr double kFixed = 65536.0;

} // namespace

int Graphics::drawRotated(double x, double y, double scale, double angle, int graphic,
                          bool transparent) {
    const Surface* s = graphics_.find(graphic);
    if (!s) return -1;
    return drawRotated(x, y, s->width / 2.0, s->height / 2.0, scale, angle, graphic, transparent);
}

int Graphics::drawRotated(double x, double y, double cx, double cy, double scale, double angle,
                          int graphic, bool transparent) {
    touching(-1);
    Surface copy;
    const Surface* s = sourceFor(graphic, copy);
    if (!s) return -1;
    const double limit = 1e7;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(cx) || !std::isfinite(cy) ||
        !std::isfinite(scale) || !std::isfinite(angle) || std::fabs(scale) < 1e-6 ||
        std::fabs(scale) > 1e6 || std::fabs(x) > limit || std::fabs(y) > limit ||
        std::fabs(cx) > limit || std::fabs(cy) > limit)
        return 0;
    draw::ComposeParams p = composeParams(transparent && s->hasAlpha);
    if (drawsNothing(p)) return 0;
    Target t = target();
    const double c = std::cos(angle), sn = std::sin(angle);
    // Bounding box of the four corners on the target.
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    for (int k = 0; k < 4; ++k) {
        double ux = ((k & 1) ? s->width : 0) - cx, uy = ((k & 2) ? s->height : 0) - cy;
        double px = x + scale * (ux * c - uy * sn), py = y + scale * (ux * sn + uy * c);
        minX = std::min(minX, px);
        maxX = std::max(maxX, px);
        minY = std::min(minY, py);
        maxY = std::max(maxY, py);
    }
    const int64_t bx0 = std::max<int64_t>(static_cast<int64_t>(std::floor(minX)), 0);
    const int64_t bx1 = std::min<int64_t>(static_cast<int64_t>(std::ceil(maxX)), t.width - 1);
    const int64_t by0 = std::max<int64_t>(static_cast<int64_t>(std::floor(minY)), 0);
    const int64_t by1 = std::min<int64_t>(static_cast<int64_t>(std::ceil(maxY)), t.height - 1);
    if (bx1 < bx0 || by1 < by0) return 0;
    // Inverse map: u = cx + (c*dx + sn*dy) / scale, v = cy + (-sn*dx + c*dy) / scale.
    const int64_t du = std::llround(c / scale * kFixed), dv = std::llround(-sn / scale * kFixed);
    const int64_t uMax = int64_t{s->width} * 65536 - 1, vMax = int64_t{s->height} * 65536 - 1;
    const draw::SourceView view = {s->pixels.data(), s->width, s->height, s->width};
    // Each row is sampled in up to three pieces: the samples whose bilinear
    // neighbours all lie inside the source (the inside span) go through the
    // unclamped sampler, the ones near the edges through the clamping one.
    // The alpha blend (with or without brightness) samples the inside span
    // straight into the target; a plain opaque copy and the other blends
    // sample into the row buffer and compose it afterwards.
    const bool fuse = bilinear_ && p.op == draw::BlendOp::Alpha && !isOpaqueCopy(p);
    const int64_t columns = bx1 - bx0 + 1;
    if (rowBuffer_.size() < static_cast<size_t>(columns)) rowBuffer_.resize(columns);
    rotatedRows_.clear();
    for (int64_t row = by0; row <= by1; ++row) {
        const double dx = bx0 + 0.5 - x, dy = row + 0.5 - y;
        RotatedRow r;
        r.u = std::llround((cx + (c * dx + sn * dy) / scale) * kFixed);
        r.v = std::llround((cy + (-sn * dx + c * dy) / scale) * kFixed);
        // The pixels whose sample point lies inside the source, exactly.
        r.k0 = 0;
        r.k1 = columns - 1;
        draw::keepWithin(r.u, du, 0, uMax, r.k0, r.k1);
        draw::keepWithin(r.v, dv, 0, vMax, r.k0, r.k1);
        if (r.k1 < r.k0) continue;
        r.i0 = r.k0;
        r.i1 = r.k1;
        if (bilinear_) draw::insideSpan(r.u, r.v, du, dv, s->width, s->height, r.i0, r.i1);
        if (r.i1 < r.i0) r.i0 = r.k1 + 1, r.i1 = r.k1; // no inside span
        r.line = t.pixels + row * t.width + bx0;
        rotatedRows_.push_back(r);
    }
    auto sample = [&](const RotatedRow& r, int64_t from, int64_t to, draw::SampleFn fn) {
        fn(rowBuffer_.data(), static_cast<int>(to - from + 1), view, r.u + from * du,
           r.v + from * dv, du, dv);
        composeRow(r.line + from, rowBuffer_.data(), nullptr, static_cast<int>(to - from + 1), p);
    };
    for (const RotatedRow& r : rotatedRows_) {
        if (!bilinear_) {
            sample(r, r.k0, r.k1, kernels_->sampleNearest);
            continue;
        }
        // The clamped ends of the row here, its inside span below.
        if (r.i0 > r.k0) sample(r, r.k0, r.i0 - 1, kernels_->sampleBilinear);
        if (r.k1 > r.i1) sample(r, r.i1 + 1, r.k1, kernels_->sampleBilinear);
    }
    if (bilinear_) drawInsideSpans(view, du, dv, fuse, p);
    return 0;
}

// The inside spans of a rotated draw, in tiles of the target. A turned row
// meets a new source row every few samples, and source rows whose pitch is a
// multiple of the cache's way size crowd a few cache sets, so the rows above
// no longer hold what the next row needs. Each tile therefore first copies
// the source rectangle its samples read into a compact buffer and samples
// that (the samples are the same: only whole pixels are moved). Tiles whose
// rectangle is much larger than the tile itself (a shrinking draw), and
// turns that stay within a few source rows along a tile row, sample the
// source directly.
void Graphics::drawInsideSpans(const draw::SourceView& view, int64_t du, int64_t dv, bool fuse,
                               const draw::ComposeParams& p) {
    constexpr int64_t kTileColumns = 256, kTileRows = 128;
    auto run = [&](const RotatedRow& r, int64_t from, int64_t to, const draw::SourceView& from_view,
                   int64_t ox, int64_t oy) {
        const int n = static_cast<int>(to - from + 1);
        const int64_t u = r.u + from * du - ox * 65536, v = r.v + from * dv - oy * 65536;
        if (fuse) {
            kernels_->sampleBilinearInsideCompose(r.line + from, n, from_view, u, v, du, dv, p);
        } else {
            kernels_->sampleBilinearInside(rowBuffer_.data(), n, from_view, u, v, du, dv);
            composeRow(r.line + from, rowBuffer_.data(), nullptr, n, p);
        }
    };
    const bool steep = std::abs(dv) * kTileColumns > 16 * 65536;
    const bool large = int64_t{view.width} * view.height > 65536;
    if (!steep || !large || !rotationTiles_) {
        for (const RotatedRow& r : rotatedRows_)
            if (r.i1 >= r.i0) run(r, r.i0, r.i1, view, 0, 0);
        return;
    }
    const size_t rows = rotatedRows_.size();
    // Tile t of a band holds pixels i0 + t * kTileColumns onwards of each of
    // its rows, so that every piece but a row's last is a whole number of
    // the samplers' blocks.
    auto piece = [&](const RotatedRow& r, int64_t t, int64_t& a, int64_t& b) {
        a = r.i0 + t * kTileColumns;
        b = std::min(r.i1, a + kTileColumns - 1);
        return b >= a;
    };
    for (size_t band = 0; band < rows; band += kTileRows) {
        const size_t bandEnd = std::min(rows, band + kTileRows);
        int64_t tiles = 0;
        for (size_t k = band; k < bandEnd; ++k) {
            const RotatedRow& r = rotatedRows_[k];
            if (r.i1 >= r.i0) tiles = std::max(tiles, (r.i1 - r.i0) / kTileColumns + 1);
        }
        for (int64_t t = 0; t < tiles; ++t) {
            // The source rectangle the tile's samples read: the taps of the
            // ends of each row's piece (the map is affine, so these bound it).
            int64_t x0 = view.width, x1 = -1, y0 = view.height, y1 = -1, samples = 0;
            for (size_t k = band; k < bandEnd; ++k) {
                const RotatedRow& r = rotatedRows_[k];
                int64_t a, b;
                if (!piece(r, t, a, b)) continue;
                samples += b - a + 1;
                for (int64_t e : {a, b}) {
                    const int64_t tx = (r.u + e * du - 32768) >> 16, ty = (r.v + e * dv - 32768) >> 16;
                    x0 = std::min(x0, tx);
                    x1 = std::max(x1, tx + 1);
                    y0 = std::min(y0, ty);
                    y1 = std::max(y1, ty + 1);
                }
            }
            if (samples == 0) continue;
            x0 = std::max<int64_t>(x0, 0);
            y0 = std::max<int64_t>(y0, 0);
            x1 = std::min<int64_t>(x1, view.width - 1);
            y1 = std::min<int64_t>(y1, view.height - 1);
            const int64_t w = x1 - x0 + 1, h = y1 - y0 + 1;
            const bool copy = w >= 2 && h >= 2 && w * h <= 2 * samples;
            draw::SourceView tile = view;
            if (copy) {
                // An odd number of 16-byte steps apart, so that the rows
                // spread over the cache sets.
                const int64_t pitch = ((w + 3) / 4 | 1) * 4;
                if (tileBuffer_.size() < static_cast<size_t>(pitch * h)) tileBuffer_.resize(pitch * h);
                for (int64_t yy = 0; yy < h; ++yy) {
                    // The rows are short and far apart, which the
                    // processor does not foresee: ask for the row eight on.
                    if (yy + 8 < h) {
                        const char* ahead = reinterpret_cast<const char*>(
                            view.pixels + (y0 + yy + 8) * view.pitch + x0);
                        for (int64_t byte = 0; byte < w * 4; byte += 64) _mm_prefetch(ahead + byte, _MM_HINT_T0);
                    }
                    std::copy_n(view.pixels + (y0 + yy) * view.pitch + x0, w,
                                tileBuffer_.data() + yy * pitch);
                }
                tile = {tileBuffer_.data(), static_cast<int>(w), static_cast<int>(h),
                        static_cast<int>(pitch)};
            }
            for (size_t k = band; k < bandEnd; ++k) {
                const RotatedRow& r = rotatedRows_[k];
                int64_t a, b;
                if (piece(r, t, a, b)) run(r, a, b, tile, copy ? x0 : 0, copy ? y0 : 0);
            }
        }
    }
}

// Pixels whose centres lie in the triangle dst (target coordinates), sampled
// through the affine map that takes dst to src (source coordinates).
void Graphics::drawTriangle(const double dst[3][2], const double src[3][2],
                            const draw::SourceView& view, const draw::ComposeParams& p) {
    int64_t P[3][2];
    for (int i = 0; i < 3; ++i) {
        P[i][0] = static_cast<int64_t>(dst[i][0]) * 2;
        P[i][1] = static_cast<int64_t>(dst[i][1]) * 2;
    }
    int64_t area = (P[1][0] - P[0][0]) * (P[2][1] - P[0][1]) - (P[1][1] - P[0][1]) * (P[2][0] - P[0][0]);
    if (area == 0) return;
    int order[3] = {0, 1, 2};
    if (area < 0) std::swap(order[1], order[2]);
    // Affine map from target to source: S = S0 + M (D - D0).
    const double* d0 = dst[0];
    const double e1x = dst[1][0] - d0[0], e1y = dst[1][1] - d0[1];
    const double e2x = dst[2][0] - d0[0], e2y = dst[2][1] - d0[1];
    const double det = e1x * e2y - e2x * e1y;
    const double i00 = e2y / det, i01 = -e2x / det, i10 = -e1y / det, i11 = e1x / det;
    const double s1x = src[1][0] - src[0][0], s1y = src[1][1] - src[0][1];
    const double s2x = src[2][0] - src[0][0], s2y = src[2][1] - src[0][1];
    const double m00 = s1x * i00 + s2x * i10, m01 = s1x * i01 + s2x * i11;
    const double m10 = s1y * i00 + s2y * i10, m11 = s1y * i01 + s2y * i11;

    Target t = target();
    int64_t minY = std::min({P[0][1], P[1][1], P[2][1]}) / 2, maxY = std::max({P[0][1], P[1][1], P[2][1]}) / 2;
    int64_t rowFrom = std::max<int64_t>(minY - 1, 0), rowTo = std::min<int64_t>(maxY + 1, t.height - 1);
    const int64_t du = std::llround(m00 * kFixed), dv = std::llround(m10 * kFixed);
    draw::SampleFn sample = bilinear_ ? kernels_->sampleBilinear : kernels_->sampleNearest;
    if (rowBuffer_.size() < static_cast<size_t>(t.width)) rowBuffer_.resize(t.width);
    const int64_t big = std::numeric_limits<int64_t>::max() / 4;
    for (int64_t row = rowFrom; row <= rowTo; ++row) {
        int64_t k0 = 0, k1 = t.width - 1;
        const int64_t cy = 2 * row + 1;
        for (int e = 0; e < 3 && k0 <= k1; ++e) {
            const int64_t* a = P[order[e]];
            const int64_t* b = P[order[(e + 1) % 3]];
            const int64_t ex = b[0] - a[0], ey = b[1] - a[1];
            // E(px) = ex*(cy - ay) - ey*(2px + 1 - ax) > 0, or = 0 on a top-left edge.
            const bool topLeft = ey < 0 || (ey == 0 && ex > 0);
            draw::keepWithin(ex * (cy - a[1]) - ey * (1 - a[0]), -2 * ey, topLeft ? 0 : 1, big, k0, k1);
        }
        if (k1 < k0) continue;
        const int n = static_cast<int>(k1 - k0 + 1);
        const double dx = k0 + 0.5 - d0[0], dy = row + 0.5 - d0[1];
        const int64_t u0 = std::llround((src[0][0] + m00 * dx + m01 * dy) * kFixed);
        const int64_t v0 = std::llround((src[0][1] + m10 * dx + m11 * dy) * kFixed);
        sample(rowBuffer_.data(), n, view, u0, v0, du, dv);
        composeRow(t.pixels + row * t.width + k0, rowBuffer_.data(), nullptr, n, p);
    }
}

int Graphics::drawQuad(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4,
                       int graphic, bool transparent) {
    touching(-1);
    Surface copy;
    const Surface* s = sourceFor(graphic, copy);
    if (!s) return -1;
    const int corners[8] = {x1, y1, x2, y2, x3, y3, x4, y4};
    for (int v : corners)
        if (v > (1 << 24) || v < -(1 << 24)) return 0;
    draw::ComposeParams p = composeParams(transparent && s->hasAlpha);
    if (drawsNothing(p)) return 0;
    const double w = s->width, h = s->height;
    const draw::SourceView view = {s->pixels.data(), s->width, s->height, s->width};
    const double tri1[3][2] = {{double(x1), double(y1)}, {double(x2), double(y2)}, {double(x3), double(y3)}};
    const double src1[3][2] = {{0, 0}, {w, 0}, {w, h}};
    const double tri2[3][2] = {{double(x1), double(y1)}, {double(x3), double(y3)}, {double(x4), double(y4)}};
    const double src2[3][2] = {{0, 0}, {w, h}, {0, h}};
    drawTriangle(tri1, src1, view, p);
    drawTriangle(tri2, src2, view, p);
    return 0;
}

} // namespace qarn
