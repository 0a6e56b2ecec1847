/*
 * Draws single characters onto a square pixel buffer and reads them back a byte at a time. setFont
 * picks the face, and drawCharacter turns a code into Unicode, has the face render it and blends
 * the coverage in. Both drawing calls create the buffer on first use. Drawing adds to what is
 * there, so callers fill first for a clean glyph.
 */
#include "presentation/glyph_canvas.h"

#include <algorithm>

namespace qarn {

void GlyphCanvas::create() {
    pixels.assign(size_t(kGlyphCanvasSize) * kGlyphCanvasSize, 0xFF000000u);
    if (!codes) codes = std::make_unique<CodeTable>();
}

void GlyphCanvas::setFont(std::string_view sjisFace, int pixelSize, bool boldStyle) {
    // The isOpen test makes a repeated request try again after a failed open.
    if (face && face->isOpen() && faceName == sjisFace && size == pixelSize && bold == boldStyle)
        return;
    faceName = std::string(sjisFace);
    size = pixelSize;
    bold = boldStyle;
    if (!face) face = std::make_unique<FontFace>();
    if (auto where = locateFace(faceName)) face->open(*where, std::max(1, size), bold);
}

void GlyphCanvas::fill(int x1, int y1, int x2, int y2) {
    if (!created()) create();
    x1 = std::clamp(x1, 0, kGlyphCanvasSize), x2 = std::clamp(x2, 0, kGlyphCanvasSize);
    y1 = std::clamp(y1, 0, kGlyphCanvasSize), y2 = std::clamp(y2, 0, kGlyphCanvasSize);
    // The max turns a reversed x range into an empty one.
    for (int y = y1; y < y2; ++y)
        std::fill(&pixels[size_t(y) * kGlyphCanvasSize + size_t(x1)],
                  &pixels[size_t(y) * kGlyphCanvasSize + size_t(std::max(x1, x2))], brushColour);
}

void GlyphCanvas::drawCharacter(uint32_t code) {
    if (!created()) create();
    if (!face || !face->isOpen()) return;
    GlyphBitmap g;
    if (!face->render(codes->unicode(code), monochrome, g)) return;
    // With ascent 20 and top 15 the first row lands on canvas row 5.
    const int ox = g.left, oy = face->ascent() - g.top;
    for (int y = 0; y < g.rows; ++y) {
        const int ty = oy + y;
        if (ty < 0 || ty >= kGlyphCanvasSize) continue;
        for (int x = 0; x < g.width; ++x) {
            const int tx = ox + x;
            if (tx < 0 || tx >= kGlyphCanvasSize) continue;
            const uint32_t cov = g.pixels[size_t(y) * size_t(g.width) + size_t(x)];
            if (cov == 0) continue;
            uint32_t& d = pixels[size_t(ty) * kGlyphCanvasSize + size_t(tx)];
            uint32_t out = d & 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                const uint32_t s = (textColour >> shift) & 0xFF, t = (d >> shift) & 0xFF;
                // Adding 127 rounds to nearest: white over black at coverage 128 gives 32767 / 255
                // = 128.
                out |= ((s * cov + t * (255 - cov) + 127) / 255) << shift;
            }
            d = out;
        }
    }
}

uint8_t GlyphCanvas::blue(int x, int y) const {
    if (!created() || x < 0 || y < 0 || x >= kGlyphCanvasSize || y >= kGlyphCanvasSize) return 0;
    return static_cast<uint8_t>(pixels[size_t(y) * kGlyphCanvasSize + size_t(x)] & 0xFF);
}

} // namespace qarn
