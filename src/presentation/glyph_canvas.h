// The glyph canvas: a 256 x 256 bitmap of 32-bit pixels that characters are
// drawn on, shared by the built-in font, the sized glyph text and the glyph
// atlas's plain drawing mode. Its face, size and style, its text colour and
// its brush colour stay as the last user set them.
//
// A character is drawn as the system draws text at (0, 0): the pen at x 0,
// the baseline at the face's ascent, its coverage blending the text colour
// over what the canvas holds. Colours are 0xAARRGGBB words; with white text
// on a black brush the blue byte of each pixel is the glyph's intensity.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "presentation/glyph_faces.h"

namespace qarn {

constexpr int kGlyphCanvasSize = 256;

struct GlyphCanvas {
    std::vector<uint32_t> pixels; // kGlyphCanvasSize squared once created
    std::string faceName;         // Shift-JIS face name of the data
    int size = 0;                 // pixel size
    bool bold = false;
    bool monochrome = false;      // drawn without anti-aliasing
    uint32_t textColour = 0xFFFFFFFF;
    uint32_t brushColour = 0xFF000000;
    std::unique_ptr<FontFace> face;
    std::unique_ptr<CodeTable> codes;

    bool created() const { return !pixels.empty(); }
    void create();
    // Sets the font; the face is (re)opened only when something changed.
    void setFont(std::string_view sjisFace, int pixelSize, bool boldStyle);
    void setSize(int pixelSize) { setFont(faceName, pixelSize, bold); }
    // Fills x1 <= x < x2, y1 <= y < y2 (clipped) with the brush colour.
    void fill(int x1, int y1, int x2, int y2);
    // Draws one character given by its code (one byte below 256, else lead
    // x 256 + trail) at (0, 0).
    void drawCharacter(uint32_t code);
    // The blue byte at (x, y), 0 outside.
    uint8_t blue(int x, int y) const;
};

} // namespace qarn
