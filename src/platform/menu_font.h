// The face the window's menu strip writes its labels with: a Japanese face
// found through fontconfig (IPA Gothic first, else any face that holds
// Japanese), with characters it lacks taken from whatever installed face has
// them. Glyphs are anti-aliased and blended into a BGRA canvas.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qarn {

// A BGRA pixel area (one uint32_t per pixel: blue in the low byte, alpha in
// the high byte) that the menu strip is drawn into.
struct MenuCanvas {
    uint32_t* pixels = nullptr;
    int width = 0, height = 0; // pitch = width
    void fill(int x, int y, int w, int h, uint32_t color);
    // Blends `color` (its alpha ignored) with coverage 0-255 at one pixel.
    void blend(int x, int y, uint32_t color, int coverage);
};

// Decodes UTF-8 into code points; invalid bytes become U+FFFD.
std::u32string decodeUtf8(std::string_view utf8);

class MenuFont {
public:
    MenuFont();
    ~MenuFont();
    MenuFont(const MenuFont&) = delete;
    MenuFont& operator=(const MenuFont&) = delete;

    // Finds and opens the faces at `pixelSize`. False when no face could be
    // opened; the font then measures every text as 0 and draws nothing.
    bool open(int pixelSize);
    bool available() const { return !faces_.empty(); }
    // File of the primary face ("" when none).
    const std::string& primaryFile() const { return primaryFile_; }
    int ascent() const { return ascent_; }
    int lineHeight() const { return lineHeight_; }

    int measure(std::string_view utf8);
    // Draws with the baseline at `baselineY`; returns the advance.
    int draw(MenuCanvas& canvas, int x, int baselineY, std::string_view utf8, uint32_t color);
    // Whether some open or installed face holds the character.
    bool covers(char32_t cp);

private:
    struct Face;
    struct GlyphRef {
        int face = -1;
        unsigned index = 0;
    };
    GlyphRef lookup(char32_t cp);
    int openFace(const std::string& file, int faceIndex);

    void* library_ = nullptr; // FT_Library
    std::vector<std::unique_ptr<Face>> faces_;
    std::map<char32_t, GlyphRef> glyphs_;
    std::string primaryFile_;
    int pixelSize_ = 0;
    int ascent_ = 0;
    int lineHeight_ = 0;
};

} // namespace qarn
