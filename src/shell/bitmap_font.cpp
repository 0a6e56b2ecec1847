/*
 * Caches 16 x 16 glyph intensities in one flat byte table and stamps them into 32-bit images, and
 * also draws text at other sizes straight from the glyph canvas. Both text routines split their
 * string with the same walker, which hands out a code and its column, and both write pixels
 * through the same mask and clip step. The table must be built before cached glyphs show; until
 * then drawing them does nothing. Building and sized drawing share the engine's canvas, so each
 * clears its rectangle before every character.
 */
#include "shell/bitmap_font.h"

#include <algorithm>

#include "platform/text_encoding.h"
#include "presentation/glyph_canvas.h"
#include "screens/dpi_scale.h"
#include "engine.h"

namespace qarn {
namespace {

bool renderedByte(uint32_t c) { return (c >= 32 && c <= 126) || (c >= 161 && c <= 223); }

// Writes colour AND (g x 0x01010101) where g != 0, clipped to the image.
void maskPixel(uint32_t* px, int w, int h, int x, int y, uint8_t g, uint32_t colour) {
    if (g == 0 || x < 0 || y < 0 || x >= w || y >= h) return;
    // g is copied into all four bytes and ANDed: 0xFF keeps the colour as it is, and 0x80 turns
    // 0xFFFFFFFF into 0x80808080.
    px[size_t(y) * size_t(w) + size_t(x)] = colour & (uint32_t(g) * 0x01010101u);
}

// The codes of a text as the built-in font walks it: a lead byte and the
// byte after it (0 past the end) form one code.
template <typename F>
void walk(std::string_view text, size_t limit, F each) {
    size_t p = 0;
    int columns = 0;
    // The limit is tested only where a code begins, so a pair whose lead is the last permitted
    // byte is still read whole.
    while (p < limit && p < text.size()) {
        const auto c = static_cast<unsigned char>(text[p]);
        uint32_t code = c;
        if (isSjisLead(c)) {
            const uint32_t trail = p + 1 < text.size() ? static_cast<unsigned char>(text[p + 1]) : 0;
            code = uint32_t(c) << 8 | trail;
            p += 2;
        } else {
            p += 1;
        }
        each(code, columns);
        // Codes from 0x8140 up take two columns: the bytes 41 82 A0 41 give three codes at columns
        // 0, 1 and 3.
        columns += code > 0x813F ? 2 : 1;
    }
}

} // namespace

int bitmapCell(uint32_t code) {
    if (code < 32) return -1;
    if (code < 224) return int(code) - 32;
    const uint32_t trail = code & 0xFF;
    if (!((code >= 0x8140 && code <= 0x9FFF) || (code >= 0xE040 && code <= 0xEFFF))) return -1;
    if (trail < 0x40 || trail > 0xFC) return -1;
    const uint32_t lead = code >> 8;
    const int row = lead <= 0x9F ? int(lead) - 0x81 : int(lead) - 0xE0 + 31;
    // 0x82A0 is row 1 with trail offset 96, so cell 192 + 189 + 96 = 477; the highest, 0xEFFC, is
    // 9074 and stays below kBitmapCells.
    return 192 + row * 189 + int(trail) - 0x40;
}

void buildBitmapFont(Engine& e) {
    BitmapFont& f = e.bitmapFont;
    if (f.built()) return;
    f.cellSize = kBitmapCellSize;
    // Zero bytes draw nothing, so cells that are not rendered below, such as codes 127 to 160 and
    // trail 0x7F, stay invisible.
    f.cells.assign(size_t(kBitmapCells) * 256, 0);
    GlyphCanvas& c = e.canvas;
    if (!c.created()) c.create();
    c.setFont(fromUtf8("ＭＳ ゴシック").value_or(""), ScaleForDpi(e, 12), c.bold);
    // White on black lets the blue byte read back below serve as the ink intensity.
    c.textColour = 0xFFFFFFFF;
    c.brushColour = 0xFF000000;
    auto render = [&](uint32_t code) {
        const int cell = bitmapCell(code);
        if (cell < 0) return;
        c.fill(0, 0, 16, 16);
        // The font's own cells are crisp: no anti-aliasing.
        c.monochrome = true;
        c.drawCharacter(code);
        c.monochrome = false;
        uint8_t* dst = &f.cells[size_t(cell) * 256];
        for (int row = 0; row < 16; ++row)
            for (int col = 0; col < 16; ++col) dst[row * 16 + col] = c.blue(col, row);
    };
    for (uint32_t code = 32; code < 224; ++code)
        if (renderedByte(code)) render(code);
    for (uint32_t lead = 0x81; lead <= 0xEF; ++lead) {
        if (lead > 0x9F && lead < 0xE0) continue;
        for (uint32_t trail = 0x40; trail <= 0xFC; ++trail)
            if (trail != 0x7F) render(lead << 8 | trail);
    }
}

void drawBitmapGlyph(Engine& e, uint32_t code, uint32_t colour, int x, int y, int image) {
    const BitmapFont& f = e.bitmapFont;
    const int cell = bitmapCell(code);
    if (cell < 0 || !f.built()) return;
    int w = 0, h = 0;
    ImageFormat format{};
    if (e.graphics.imageSize(image, w, h) != 0 || e.graphics.imageFormat(image, format) != 0 ||
        format == ImageFormat::Palette8)
        return;
    auto* px = reinterpret_cast<uint32_t*>(e.graphics.imagePixels(image));
    const uint8_t* src = &f.cells[size_t(cell) * 256];
    for (int row = 0; row < 16; ++row)
        for (int col = 0; col < 16; ++col) maskPixel(px, w, h, x + col, y + row, src[row * 16 + col], colour);
}

void drawBitmapText(Engine& e, std::string_view text, int x, int y, int image, uint32_t colour,
                    int width) {
    // 640 pixels give 78. Below 24 pixels the limit is zero or negative and must stop here, since
    // the cast to size_t would make a negative one huge.
    const int limit = width / 8 - 2;
    if (limit <= 0) return;
    walk(text, size_t(limit), [&](uint32_t code, int n) { drawBitmapGlyph(e, code, colour, x + 8 * n, y, image); });
}

void drawSizedText(Engine& e, std::string_view text, int x, int y, int size, int image,
                   uint32_t colour) {
    int w = 0, h = 0;
    ImageFormat format{};
    if (e.graphics.imageSize(image, w, h) != 0 || e.graphics.imageFormat(image, format) != 0 ||
        format == ImageFormat::Palette8)
        return;
    size = std::clamp(size, 0, 236);
    GlyphCanvas& c = e.canvas;
    if (!c.created()) c.create();
    walk(text, text.size(), [&](uint32_t code, int n) {
        // Control codes draw nothing but still use up their column.
        if (code <= 31) return;
        // At size 24, column 3 begins 48 pixels right of x; the fraction is cut only after the
        // sum, so rounding does not build up along the text.
        const int xn = static_cast<int>(x + static_cast<double>(size * n) * 2.0 / 3.0);
        c.setSize(ScaleForDpi(e, e.settings.fontSize));
        c.fill(0, 0, size + 12, size + 20);
        c.drawCharacter(code);
        auto* px = reinterpret_cast<uint32_t*>(e.graphics.imagePixels(image));
        for (int row = 0; row < size + 20; ++row)
            for (int col = 0; col < size + 12; ++col) maskPixel(px, w, h, xn + col, y + row, c.blue(col, row), colour);
    });
}

} // namespace qarn
