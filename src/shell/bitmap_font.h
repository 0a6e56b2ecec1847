// The built-in bitmap font: one 16 x 16 intensity cell per character,
// rendered once at start-up from "ＭＳ ゴシック" on the glyph canvas without
// anti-aliasing, drawn with an advance of 8 pixels per byte of text; and the
// sized glyph text, rendered on the glyph canvas for each call.
//
// Cells: single-byte codes 32-223 at code - 32; double-byte codes from cell
// 192 in rows of 189: row = lead - 0x81 for leads 0x81-0x9F, lead - 0xE0 +
// 31 for 0xE0-0xEF, cell = 192 + row x 189 + trail - 0x40 (48 rows, the
// last empty). Rendered: single bytes 32-126 and 161-223, double bytes of
// those leads with trails 0x40-0xFC except 0x7F.
//
// Drawing writes, for every inked cell byte g inside the image, the pixel
// colour AND (g x 0x01010101): each colour byte masked by g, no blending.
// Nothing is ever written outside the image.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace qarn {

struct Engine;

constexpr int kBitmapCellSize = 16;
constexpr int kBitmapCells = 9264;

struct BitmapFont {
    int cellSize = 0;
    std::vector<uint8_t> cells; // kBitmapCells x 256 bytes once built
    bool built() const { return !cells.empty(); }
};

// The cell of a code, or -1 when it draws nothing.
int bitmapCell(uint32_t code);

// Start-up "フォント3" (once per process).
void buildBitmapFont(Engine& e);
// One character at (x, y) of a 32-bit pixel image.
void drawBitmapGlyph(Engine& e, uint32_t code, uint32_t colour, int x, int y, int image);
// A Shift-JIS text; `width` is the room in pixels from x (at most
// width / 8 - 2 bytes are drawn).
void drawBitmapText(Engine& e, std::string_view text, int x, int y, int image, uint32_t colour,
                    int width);
// A text rendered on the glyph canvas, character n at x + size x n x 2 / 3
// (n counting columns: 2 for a double-byte character). Sizes above 236 are
// taken as 236, the largest whose rectangle fits the canvas.
void drawSizedText(Engine& e, std::string_view text, int x, int y, int size, int image,
                   uint32_t colour);

} // namespace qarn
