/*
 * Draws Shift-JIS strings into 32-bit images, one glyph at a time. Each writer first resolves its
 * image to a Target and draws nothing if that fails, then steps through the text by whole
 * characters, fetches a glyph, and moves a pen by the character's byte length times half the
 * pitch. The glyphs come from the engine's atlas or are rendered at a given size, and both kinds
 * go through blitGlyph. Pixels are OR-ed, so text written over pixels that are not zero mixes its
 * bits with theirs.
 */
#include "presentation/text_writers.h"

#include <string>
#include <vector>

#include "platform/graphics/graphics.h"
#include "platform/text_encoding.h"
#include "presentation/glyph_atlas.h"
#include "script/system_values.h"
#include "engine.h"

namespace qarn {
namespace {

// The pixels of an image, in rows of exactly `width` pixels without padding.
struct Target {
    uint32_t* px = nullptr;
    int width = 0, height = 0;
};

// Fails for an image whose size or format cannot be had, for one without pixels, and for palette
// images, whose pixels cannot be addressed as 32-bit values.
bool target(Engine& e, int image, Target& t) {
    ImageFormat format{};
    if (e.graphics.imageSize(image, t.width, t.height) != 0 ||
        e.graphics.imageFormat(image, format) != 0 || format == ImageFormat::Palette8)
        return false;
    t.px = reinterpret_cast<uint32_t*>(e.graphics.imagePixels(image));
    return t.px != nullptr;
}

// The 127 rounds to the nearest value, and a full g of 255 returns c unchanged.
uint32_t scale(uint32_t g, uint32_t c) { return (g * c + 127) / 255; }

// OR-s a glyph's planes (cw x ch) into the target at (x, y), cut at its edges.
void blitGlyph(const Target& t, const uint8_t* planes, int cw, int ch, int x, int y, uint32_t colour) {
    // A character without a glyph draws nothing, but the caller still moves its pen, so the gap
    // stays.
    if (!planes) return;
    const uint32_t r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
    // `planes` holds 2 x n bytes: first the grey values of the whole cell, then its alpha values.
    const size_t n = size_t(cw) * size_t(ch);
    for (int row = 0; row < ch; ++row) {
        const int ty = y + row;
        if (ty < 0 || ty >= t.height) continue;
        for (int col = 0; col < cw; ++col) {
            const int tx = x + col;
            if (tx < 0 || tx >= t.width) continue;
            const size_t i = size_t(row) * size_t(cw) + size_t(col);
            const uint32_t grey = planes[i], alpha = planes[n + i];
            if ((grey | alpha) == 0) continue;
            t.px[size_t(ty) * size_t(t.width) + size_t(tx)] |=
                alpha << 24 | scale(grey, r) << 16 | scale(grey, g) << 8 | scale(grey, b);
        }
    }
}

// The character at text[i]: its code and byte length.
uint32_t codeAt(std::string_view text, size_t i, size_t& length) {
    length = sjisCharLength(text, i);
    // A plain char may be signed; without the cast a lead byte such as 0x81 would spread its sign
    // bit over the code. The bytes 81 40 give 0x8140.
    const auto c = static_cast<unsigned char>(text[i]);
    return length == 2 ? uint32_t(c) << 8 | static_cast<unsigned char>(text[i + 1]) : c;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}

// The end of a tag that starts at text[i] == '[': the index after its "]"
// (a "]" that is a trail byte does not count), or the text's end.
size_t tagEnd(std::string_view text, size_t i) {
    for (size_t k = i + 1; k < text.size(); k += sjisCharLength(text, k))
        if (text[k] == ']') return k + 1;
    return text.size();
}

void writeAtlasText(Engine& e, const Target& t, int x, int y, std::string_view text, int pitch,
                    uint32_t colour) {
    const GlyphAtlas& a = e.glyphs;
    int pen = x;
    for (size_t i = 0; i < text.size();) {
        size_t len = 0;
        const uint32_t code = codeAt(text, i, len);
        // With a pitch of 24, a single-byte character moves the pen by 12 and a double-byte one by
        // 24.
        const int advance = int(len) * pitch / 2;
        // Ends the whole text, so a narrower character further on is not drawn either.
        if (pen + advance > t.width) break;
        blitGlyph(t, atlasGlyph(a, code), a.style.cellWidth, a.style.cellHeight, pen, y, colour);
        pen += advance;
        i += len;
    }
}

} // namespace

void writeTextColour(Engine& e, int image, int x, int y, std::string_view text, int pitch,
                     uint32_t colour) {
    Target t;
    if (!target(e, image, t)) return;
    writeAtlasText(e, t, x, y, text, pitch, colour);
}

void writeText(Engine& e, int image, int x, int y, std::string_view text, int pitch) {
    writeTextColour(e, image, x, y, text, pitch, static_cast<uint32_t>(e.vars.s[sysval::TextColours]));
}

void writeCentredText(Engine& e, int image, int y, std::string_view text, int pitch,
                      uint32_t colour) {
    Target t;
    if (!target(e, image, t)) return;
    // The characters that are drawn, with the colour each is drawn in.
    std::string shown;
    // One entry per character, not per byte, so the drawing loop counts characters in n beside its
    // byte index i.
    std::vector<uint32_t> colours;
    uint32_t current = colour;
    for (size_t i = 0; i < text.size();) {
        // The loop steps by whole characters, so a "[" that is a trail byte does not open a tag.
        if (text[i] == '[') {
            const size_t end = tagEnd(text, i);
            const std::string_view tag = text.substr(i + 1, end - i - 1);
            // "[C F80]" gives red 240, green 128 and blue 0. Other tags leave the colour as it is,
            // and a digit that is not hexadecimal counts as 0.
            if (tag.size() >= 5 && tag[0] == 'C' && tag[1] == ' ')
                current = (colour & 0xFF000000u) | uint32_t(hexDigit(tag[2]) * 16) << 16 |
                          uint32_t(hexDigit(tag[3]) * 16) << 8 | uint32_t(hexDigit(tag[4]) * 16);
            i = end;
            continue;
        }
        const size_t len = sjisCharLength(text, i);
        shown.append(text.substr(i, len));
        colours.push_back(current);
        i += len;
    }
    // Tags had to be removed first, since the start depends on the full width. Each byte is one
    // column: 5 bytes at pitch 24 make 60 pixels, which start at 290 in a 640-pixel image.
    const int width = static_cast<int>(shown.size()) * pitch / 2;
    const GlyphAtlas& a = e.glyphs;
    // Text wider than the image starts at a negative pen, so its left part is cut off as well.
    int pen = (t.width - width) / 2;
    size_t n = 0;
    for (size_t i = 0; i < shown.size(); ++n) {
        size_t len = 0;
        const uint32_t code = codeAt(shown, i, len);
        const int advance = int(len) * pitch / 2;
        if (pen + advance > t.width) break;
        blitGlyph(t, atlasGlyph(a, code), a.style.cellWidth, a.style.cellHeight, pen, y, colours[n]);
        pen += advance;
        i += len;
    }
}

void writeSizedGlyphText(Engine& e, int image, int x, int y, std::string_view text, int lineHeight,
                         uint32_t colour) {
    Target t;
    if (!target(e, image, t)) return;
    // A line height of 30 gives glyphs of size 24 that still advance by 15 or 30. A height of 1
    // gives size 0, for which no glyph is rendered.
    const int size = lineHeight * 4 / 5;
    int pen = x;
    for (size_t i = 0; i < text.size();) {
        size_t len = 0;
        const uint32_t code = codeAt(text, i, len);
        const int advance = int(len) * lineHeight / 2;
        if (pen + advance > t.width) break;
        if (code != 0x8140 && size > 0) {
            const SizedGlyph g = renderSizedGlyph(e, code, size);
            blitGlyph(t, g.planes.data(), g.width, g.height, pen, y, colour);
        }
        pen += advance;
        i += len;
    }
}

} // namespace qarn
