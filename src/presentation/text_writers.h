// Writing text into 32-bit pixel images with the glyph atlas.
//
// Per character, each pixel of the glyph's cell gets B, G, R = the glyph
// plane value g multiplied by the colour's channel ((g x c + 127) / 255) and
// alpha = the edge plane value; the result is OR-ed into the target pixel.
// A single-byte character advances one column, a double-byte character two;
// a column is half the pitch. Writing stops at the first character whose
// advance would cross the image's right edge, and every glyph is cut at all
// four edges of the image.
#pragma once

#include <cstdint>
#include <string_view>

namespace qarn {

struct Engine;

// The plain writer with a fixed pitch, in the colour held in S30.
void writeText(Engine& e, int image, int x, int y, std::string_view text, int pitch);
// The same in a given colour (0xAARRGGBB; the alpha byte is not used).
void writeTextColour(Engine& e, int image, int x, int y, std::string_view text, int pitch,
                     uint32_t colour);
// Centred in the image's width; bracketed tags are skipped, and a tag
// "[C rgb]" sets the colour from three hexadecimal digits, each x 16.
void writeCentredText(Engine& e, int image, int y, std::string_view text, int pitch,
                      uint32_t colour);
// With separately sized glyphs of size lineHeight x 4 / 5, pitch lineHeight;
// a full-width space advances two columns without drawing.
void writeSizedGlyphText(Engine& e, int image, int x, int y, std::string_view text, int lineHeight,
                         uint32_t colour);

} // namespace qarn
