// qarn::Graphics: the axis-aligned draws (plain, sub-rectangle, stretched,
// rule, boxes, clear) and the row plumbing shared with the transformed draws.
#include <algorithm>

#include "platform/graphics/graphics.h"

namespace qarn {

namespace {

// C++ division truncates toward zero, which would bend the sampling grid at negative values, so an
// inexact quotient with mixed signs is lowered by one: -7 / 2 gives -3, returned as -4. b may be
// negative (mirrored stretches) but must not be zero; drawSampled returns before its first call
// when an extent is zero.
int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

} // namespace

// A weight of 0 makes a = 0 for every pixel, and Alpha, Add and Sub then all give back the target
// value, so callers can skip the draw.
bool Graphics::drawsNothing(const draw::ComposeParams& p) const { return p.weight == 0; }

bool Graphics::isOpaqueCopy(const draw::ComposeParams& p) const {
    return p.op == draw::BlendOp::Alpha && p.weight == 255 && !p.useSourceAlpha && !p.bright;
}

// Null weights mean the single weight in p applies to the whole row. With weights present the copy
// shortcut must not be taken, even if p alone describes an opaque copy, because each pixel may
// have its own coverage.
void Graphics::composeRow(uint32_t* dst, const uint32_t* src, const uint8_t* weights, int n,
                          const draw::ComposeParams& p) {
    if (!weights && isOpaqueCopy(p))
        kernels_->copyOpaque(dst, src, n);
    else
        kernels_->compose(dst, src, weights, n, p);
}

// Returns null for a bad handle. The result may point into the caller's `copy`, so that object has
// to live until the draw is finished.
const Surface* Graphics::sourceFor(int graphic, Surface& copy) {
    const Surface* s = graphics_.find(graphic);
    // Without the copy, rows already written by this draw would be read back as source when a
    // graphic is drawn into itself.
    if (s && s == targetSurface()) {
        copy = *s;
        return &copy;
    }
    return s;
}

namespace {
// The last value is the pitch, counted in pixels and not in bytes, since it is added to a uint32_t
// pointer. The view owns nothing and is valid only while the surface keeps its pixel storage.
draw::SourceView viewOf(const Surface& s) { return {s.pixels.data(), s.width, s.height, s.width}; }

// The source rectangle (sx, sy, sw, sh) clipped to the surface; false when
// nothing is left. ox, oy receive how far the top-left moved in.
bool clipSource(const Surface& s, int sx, int sy, int sw, int sh, draw::SourceView& view,
                int64_t& ox, int64_t& oy) {
    // Sums are made in 64 bits so that sx + sw cannot overflow. For example sx = -10, sw = 30 on a
    // graphic 100 wide gives x0 = 0, x1 = 20, ox = 10 and a view 20 pixels wide.
    int64_t x0 = std::max<int64_t>(sx, 0), y0 = std::max<int64_t>(sy, 0);
    int64_t x1 = std::min<int64_t>(int64_t{sx} + sw, s.width);
    int64_t y1 = std::min<int64_t>(int64_t{sy} + sh, s.height);
    // The outputs stay unset on this path, so callers must not use them after false. A true result
    // also guarantees positive sw and sh, which drawRectStretched divides by.
    if (sw <= 0 || sh <= 0 || x1 <= x0 || y1 <= y0) return false;
    ox = x0 - sx;
    oy = y0 - sy;
    // The pitch remains the full surface width, so stepping one row down skips the pixels outside
    // the sub-rectangle.
    view = {s.pixels.data() + y0 * s.width + x0, static_cast<int>(x1 - x0),
            static_cast<int>(y1 - y0), s.width};
    return true;
}
} // namespace

// The per-pixel weights of a rule draw: the coverage table applied to the
// rule values laid over the drawn graphic (stretched to its size).
struct Graphics::RuleWeights {
    uint8_t lut[256];
    // Not owned: points at the rule graphic's stored values or at a vector local to drawRule,
    // which outlives the blit.
    const uint8_t* values;
    int ruleWidth, ruleHeight, width, height;
    std::vector<int> columns; // rule column of each graphic column, when sizes differ
    void (*lookup)(uint8_t* out, const uint8_t* in, int n, const uint8_t* table);

    // Weights of graphic row j, columns [c0, c1), into out[0..c1-c0).
    void row(int64_t j, int64_t c0, int64_t c1, uint8_t* out) const {
        // An empty column table is the sign that rule and graphic have the same size, so the row
        // can be looked up in one run.
        if (columns.empty()) {
            lookup(out, values + j * ruleWidth + c0, static_cast<int>(c1 - c0), lut);
        } else {
            // Nearest row by integer scaling; j < height keeps the result below ruleHeight. With
            // height 4 and ruleHeight 2, row 3 reads rule row 3 * 2 / 4 = 1.
            const uint8_t* v = values + (j * ruleHeight / height) * ruleWidth;
            for (int64_t i = c0; i < c1; ++i) out[i - c0] = lut[v[columns[i]]];
        }
    }
};

// One-to-one copy of a view to (x, y), optionally through rule weights.
int Graphics::blitView(int64_t x, int64_t y, const draw::SourceView& view, bool useAlpha,
                       const RuleWeights* rule) {
    draw::ComposeParams p = composeParams(useAlpha);
    // A rule draw is not skipped here because its weights come from the table, which already
    // includes the blend parameter.
    if (!rule && drawsNothing(p)) return 0;
    Target t = target();
    // With x = -5, a view 20 wide and a target 100 wide, x0 = 0 and x1 = 15: 15 pixels are drawn,
    // starting at source column x0 - x = 5.
    int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
    int64_t x1 = std::min<int64_t>(x + view.width, t.width);
    int64_t y1 = std::min<int64_t>(y + view.height, t.height);
    if (x1 <= x0 || y1 <= y0) return 0;
    const int n = static_cast<int>(x1 - x0);
    if (rule && weightBuffer_.size() < static_cast<size_t>(n)) weightBuffer_.resize(n);
    for (int64_t row = y0; row < y1; ++row) {
        const uint32_t* src = view.pixels + (row - y) * view.pitch + (x0 - x);
        // The weights start at the same clipped column as src, so entry 0 of the buffer belongs to
        // target pixel x0.
        if (rule) rule->row(row - y, x0 - x, x1 - x, weightBuffer_.data());
        composeRow(t.pixels + row * t.width + x0, src, rule ? weightBuffer_.data() : nullptr, n, p);
    }
    return 0;
}

int Graphics::draw(int x, int y, int graphic, bool transparent) {
    if (int rc = 0; journal({JournalEntry::Draw, {x, y}, graphic, 0, 0, transparent}, rc)) return rc;
    Surface copy;
    const Surface* s = sourceFor(graphic, copy);
    if (!s) return -1;
    return blitView(x, y, viewOf(*s), transparent && s->hasAlpha, nullptr);
}

int Graphics::drawRect(int x, int y, int sx, int sy, int sw, int sh, int graphic,
                       bool transparent) {
    // Slots of the argument array that are not given become 0, so two entries of the same call
    // compare equal.
    if (int rc = 0; journal({JournalEntry::DrawRect, {x, y, sx, sy, sw, sh}, graphic, 0, 0, transparent}, rc))
        return rc;
    Surface copy;
    const Surface* s = sourceFor(graphic, copy);
    if (!s) return -1;
    draw::SourceView view;
    int64_t ox, oy;
    // A valid graphic with nothing left after clipping counts as success; only a bad handle gives
    // -1.
    if (!clipSource(*s, sx, sy, sw, sh, view, ox, oy)) return 0;
    // Moving the target by the amount cut from the source keeps the remaining pixels where they
    // would have landed uncut.
    return blitView(x + ox, y + oy, view, transparent && s->hasAlpha, nullptr);
}

// Draws the view stretched onto (x1, y1)-(x2, y2); mirrored where x2 < x1 or
// y2 < y1. A pixel's centre px + 0.5 maps to u = (px + 0.5 - x1) * w / (x2 - x1).
int Graphics::drawSampled(int64_t x1, int64_t y1, int64_t x2, int64_t y2,
                          const draw::SourceView& view, bool useAlpha) {
    draw::ComposeParams p = composeParams(useAlpha);
    if (x1 == x2 || y1 == y2 || drawsNothing(p)) return 0;
    Target t = target();
    const int64_t dw = x2 - x1, dh = y2 - y1;
    // The min and max put a mirrored rectangle in order for clipping only; dw and dh keep their
    // sign, which is what reverses the sampling.
    int64_t cx0 = std::max<int64_t>(std::min(x1, x2), 0), cx1 = std::min<int64_t>(std::max(x1, x2), t.width);
    int64_t cy0 = std::max<int64_t>(std::min(y1, y2), 0), cy1 = std::min<int64_t>(std::max(y1, y2), t.height);
    if (cx1 <= cx0 || cy1 <= cy0) return 0;
    const int n = static_cast<int>(cx1 - cx0);
    if (rowBuffer_.size() < static_cast<size_t>(n)) rowBuffer_.resize(n);
    // Everything is doubled so the half-pixel centre stays an integer. Four source columns onto
    // 0..8 put pixel 0 at 1 * 4 * 65536 / 16 = 16384, a quarter of a column in; mirrored (8 to 0)
    // it lands at 245760, or 3.75.
    auto at = [](int64_t pixel, int64_t origin, int64_t size, int64_t extent) {
        return floorDiv((2 * (pixel - origin) + 1) * size * 65536, 2 * extent);
    };
    const int64_t u0 = at(cx0, x1, view.width, dw);
    // Adding dw before dividing by 2 * dw rounds to nearest for either sign: 3 columns onto 7
    // pixels give 28087 where the exact step is 28086.86. The small error adds up along a row,
    // whereas v is computed afresh for each row.
    const int64_t du = floorDiv(int64_t{view.width} * 65536 * 2 + dw, 2 * dw); // rounded
    if (bilinear_) {
        // The horizontal taps are shared by every row.
        tapColumns_.resize(n);
        tapWeights_.resize(n);
        stretchScratch_.resize((static_cast<size_t>(view.width) + 1) * 4);
        draw::ref::stretchTaps(u0, du, n, view.width, tapColumns_.data(), tapWeights_.data());
        // The blends sample straight into the target; a plain opaque copy
        // samples into the row buffer and copies it.
        const bool fuse = !isOpaqueCopy(p);
        for (int64_t row = cy0; row < cy1; ++row) {
            const int64_t v = at(row, y1, view.height, dh);
            uint32_t* line = t.pixels + row * t.width + cx0;
            if (fuse) {
                kernels_->bilinearStretchRowCompose(line, n, view, v, tapColumns_.data(),
                                                    tapWeights_.data(), stretchScratch_.data(),
                                                    rowBuffer_.data(), p);
                continue;
            }
            kernels_->bilinearStretchRow(rowBuffer_.data(), n, view, v, tapColumns_.data(),
                                         tapWeights_.data(), stretchScratch_.data());
            composeRow(line, rowBuffer_.data(), nullptr, n, p);
        }
        return 0;
    }
    for (int64_t row = cy0; row < cy1; ++row) {
        // The final 0 is the vertical step: an axis-aligned row stays on one source row.
        kernels_->sampleNearest(rowBuffer_.data(), n, view, u0, at(row, y1, view.height, dh), du, 0);
        composeRow(t.pixels + row * t.width + cx0, rowBuffer_.data(), nullptr, n, p);
    }
    return 0;
}

int Graphics::drawStretched(int x1, int y1, int x2, int y2, int graphic, bool transparent) {
    if (int rc = 0; journal({JournalEntry::Stretched, {x1, y1, x2, y2}, graphic, 0, 0, transparent}, rc))
        return rc;
    Surface copy;
    const Surface* s = sourceFor(graphic, copy);
    if (!s) return -1;
    return drawSampled(x1, y1, x2, y2, viewOf(*s), transparent && s->hasAlpha);
}

int Graphics::drawRectStretched(int x1, int y1, int x2, int y2, int sx, int sy, int sw, int sh,
                                int graphic, bool transparent) {
    if (int rc = 0;
        journal({JournalEntry::RectStretched, {x1, y1, x2, y2, sx, sy, sw, sh}, graphic, 0, 0, transparent}, rc))
        return rc;
    Surface copy;
    const Surface* s = sourceFor(graphic, copy);
    if (!s) return -1;
    draw::SourceView view;
    int64_t ox, oy;
    if (!clipSource(*s, sx, sy, sw, sh, view, ox, oy)) return 0;
    // A sub-rectangle cut by the graphic's edge keeps its scale: the target
    // rectangle shrinks by the same share.
    int64_t tx1 = x1 + (int64_t{x2} - x1) * ox / sw;
    int64_t ty1 = y1 + (int64_t{y2} - y1) * oy / sh;
    // Example: sx = -10, sw = 40 onto 0..80 leaves ox = 10 and a view 30 wide, so the target
    // becomes 20..80, still two pixels per source column. Uncut, the formulas return the original
    // corners, and the signed differences keep mirroring intact.
    int64_t tx2 = x1 + (int64_t{x2} - x1) * (ox + view.width) / sw;
    int64_t ty2 = y1 + (int64_t{y2} - y1) * (oy + view.height) / sh;
    return drawSampled(tx1, ty1, tx2, ty2, view, transparent && s->hasAlpha);
}

int Graphics::drawRule(int x, int y, int graphic, bool transparent, int ruleGraphic, int border,
                       int range) {
    // Rule draws have no journal entry kind, so draws written down earlier must reach the target
    // before this one composes over them.
    touching(-1);
    Surface copy;
    const Surface* s = sourceFor(graphic, copy);
    const Surface* r = graphics_.find(ruleGraphic);
    if (!s || !r) return -1;
    border = std::clamp(border, 0, 255);
    range = std::clamp(range, 1, 255);
    // Coverage by rule value, with the blend parameter folded in.
    const int weight = mode_ == BlendMode::None ? 255 : param_;
    RuleWeights rw;
    rw.lookup = kernels_->lookupBytes;
    // With border 128 and range 64, q = 128 * 319 / 255 = 160: rule values up to 96 are hidden,
    // 128 gets coverage 127, and 160 and above show fully.
    const int q = border * (255 + range) / 255;
    for (int v = 0; v < 256; ++v) {
        int coverage = std::clamp((v + range - q) * 255 / range, 0, 255);
        rw.lut[v] = static_cast<uint8_t>(draw::div255(static_cast<uint32_t>(coverage) * weight));
    }
    // Declared outside the branch because rw.values may point into it until blitView returns.
    std::vector<uint8_t> computed;
    rw.values = r->rule.data();
    if (r->rule.empty()) {
        computed = ruleValues(*r);
        rw.values = computed.data();
    }
    rw.ruleWidth = r->width;
    rw.ruleHeight = r->height;
    rw.width = s->width;
    rw.height = s->height;
    // A difference in height alone also fills the column table, since row() scales rows only when
    // the table is not empty.
    if (r->width != s->width || r->height != s->height) {
        rw.columns.resize(s->width);
        for (int i = 0; i < s->width; ++i)
            rw.columns[i] = static_cast<int>(int64_t{i} * r->width / s->width);
    }
    return blitView(x, y, viewOf(*s), transparent && s->hasAlpha, &rw);
}

int Graphics::drawBox(int x1, int y1, int x2, int y2, uint32_t colour, bool filled) {
    if (int rc = 0; journal({JournalEntry::Box, {x1, y1, x2, y2}, -1, 0, colour, filled}, rc)) return rc;
    draw::ComposeParams p = composeParams(false);
    if (drawsNothing(p)) return 0;
    Target t = target();
    int64_t bx1 = std::min(x1, x2), bx2 = std::max(x1, x2), by1 = std::min(y1, y2), by2 = std::max(y1, y2);
    if (bx2 <= bx1 || by2 <= by1) return 0;
    // Clips one horizontal run to the target, so the outline code can pass edges that lie outside.
    // The colour's top byte is overridden with 255.
    auto span = [&](int64_t row, int64_t from, int64_t to) {
        if (row < 0 || row >= t.height) return;
        from = std::max<int64_t>(from, 0);
        to = std::min<int64_t>(to, t.width);
        if (to <= from) return;
        const int n = static_cast<int>(to - from);
        uint32_t* dst = t.pixels + row * t.width + from;
        if (isOpaqueCopy(p)) {
            std::fill_n(dst, n, colour | 0xFF000000u);
            return;
        }
        if (rowBuffer_.size() < static_cast<size_t>(n)) rowBuffer_.resize(n);
        std::fill_n(rowBuffer_.data(), n, colour | 0xFF000000u);
        kernels_->compose(dst, rowBuffer_.data(), nullptr, n, p);
    };
    if (filled) {
        for (int64_t row = std::max<int64_t>(by1, 0); row < std::min<int64_t>(by2, t.height); ++row)
            span(row, bx1, bx2);
        return 0;
    }
    span(by1, bx1, bx2);
    // Skipped for a box one row high, where the bottom edge is the top edge and a blend would be
    // applied twice.
    if (by2 - 1 > by1) span(by2 - 1, bx1, bx2);
    // The sides leave out the first and last row, so corners blend once. Box (10, 10)-(14, 13)
    // draws rows 10 and 12 whole and, in row 11, only pixels 10 and 13.
    for (int64_t row = std::max<int64_t>(by1 + 1, 0); row < std::min<int64_t>(by2 - 1, t.height); ++row) {
        span(row, bx1, bx1 + 1);
        // A box one pixel wide has a single side column, which must not be blended twice.
        if (bx2 - 1 > bx1) span(row, bx2 - 1, bx2);
    }
    return 0;
}

int Graphics::clear() {
    if (int rc = 0; journal({JournalEntry::Clear}, rc)) return rc;
    Surface* s = targetSurface();
    // Rule values are derived from the pixels, so those stored for the old picture must go when it
    // is wiped.
    s->rule.clear();
    // Writes pixels directly, so blend mode, parameter and brightness have no effect on a clear.
    std::fill(s->pixels.begin(), s->pixels.end(), s->hasAlpha ? 0u : 0xFF000000u);
    return 0;
}

} // namespace qarn
