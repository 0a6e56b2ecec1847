// qarn::Graphics: the transformed draws - rotated and scaled about a centre,
// and quadrilaterals as two affine triangles. Both map each target pixel's
// centre back into the source in 16.16 fixed point and sample a row at a time.
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/graphics.h"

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
    // neighbours all lie inside the source go through the unclamped sampler,
    // the ones near the edges through the clamping one.
    // The alpha blend (with or without brightness) samples the inside span
    // straight into the target; a plain opaque copy and the other blends
    // sample into the row buffer and compose it afterwards.
    const bool fuse = bilinear_ && p.op == draw::BlendOp::Alpha && !isOpaqueCopy(p);
    if (rowBuffer_.size() < static_cast<size_t>(bx1 - bx0 + 1)) rowBuffer_.resize(bx1 - bx0 + 1);
    for (int64_t row = by0; row <= by1; ++row) {
        const double dx = bx0 + 0.5 - x, dy = row + 0.5 - y;
        const int64_t u0 = std::llround((cx + (c * dx + sn * dy) / scale) * kFixed);
        const int64_t v0 = std::llround((cy + (-sn * dx + c * dy) / scale) * kFixed);
        // The pixels whose sample point lies inside the source, exactly.
        int64_t k0 = 0, k1 = bx1 - bx0;
        draw::keepWithin(u0, du, 0, uMax, k0, k1);
        draw::keepWithin(v0, dv, 0, vMax, k0, k1);
        if (k1 < k0) continue;
        auto piece = [&](int64_t from, int64_t to, draw::SampleFn fn) {
            if (to >= from)
                fn(rowBuffer_.data() + (from - k0), static_cast<int>(to - from + 1), view,
                   u0 + from * du, v0 + from * dv, du, dv);
        };
        int64_t i0 = k0, i1 = k1;
        if (bilinear_) draw::insideSpan(u0, v0, du, dv, s->width, s->height, i0, i1);
        uint32_t* const line = t.pixels + row * t.width + bx0;
        if (fuse && i1 >= i0) {
            // The inside span blended as it is sampled; the clamped ends
            // through the row buffer.
            kernels_->sampleBilinearInsideCompose(line + i0, static_cast<int>(i1 - i0 + 1), view,
                                                  u0 + i0 * du, v0 + i0 * dv, du, dv, p);
            piece(k0, i0 - 1, kernels_->sampleBilinear);
            if (i0 > k0) composeRow(line + k0, rowBuffer_.data(), nullptr, static_cast<int>(i0 - k0), p);
            piece(i1 + 1, k1, kernels_->sampleBilinear);
            if (k1 > i1)
                composeRow(line + i1 + 1, rowBuffer_.data() + (i1 + 1 - k0), nullptr,
                           static_cast<int>(k1 - i1), p);
            continue;
        }
        if (!bilinear_) {
            piece(k0, k1, kernels_->sampleNearest);
        } else if (i1 < i0) {
            piece(k0, k1, kernels_->sampleBilinear);
        } else {
            piece(k0, i0 - 1, kernels_->sampleBilinear);
            piece(i0, i1, kernels_->sampleBilinearInside);
            piece(i1 + 1, k1, kernels_->sampleBilinear);
        }
        composeRow(line + k0, rowBuffer_.data(), nullptr,
                   static_cast<int>(k1 - k0 + 1), p);
    }
    return 0;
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
