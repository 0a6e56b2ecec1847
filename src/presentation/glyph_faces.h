// Font faces for the glyph atlas, the glyph canvas and the built-in font:
// face names of the data mapped to installed faces through fontconfig, and
// glyphs rendered by FreeType.
//
// The Windows face names the games use are kept as names and mapped:
// "ＭＳ 明朝" (and its proportional form) to IPA Mincho, "ＭＳ ゴシック",
// "メイリオ" and the other gothic names to IPA Gothic. Any other name is
// looked up as a family; a face without Japanese coverage is replaced by
// any installed face that has it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qarn {

struct FaceLocation {
    std::string file;
    int index = 0;
};

// The installed face for a face name of the data (Shift-JIS).
std::optional<FaceLocation> locateFace(std::string_view sjisName);
// Whether the name is one of the Windows face names mapped to an installed face.
bool knownFaceName(std::string_view sjisName);
// Whether a face of exactly this family name (Shift-JIS) is installed.
bool faceInstalled(std::string_view sjisName);
// The installed faces with Japanese coverage whose name (Shift-JIS) holds a
// double-byte character and does not begin with "@", sorted, no repeats.
std::vector<std::string> installedJapaneseFaces();

// Shift-JIS (CP932) codes to Unicode: one byte below 256, else lead x 256 +
// trail. 0 for a code that names no character.
class CodeTable {
public:
    CodeTable();
    char32_t unicode(uint32_t code) const { return code < table_.size() ? table_[code] : 0; }

private:
    std::vector<char32_t> table_;
};

// A rendered glyph: `width` x `rows` coverage bytes (0-255), `left` the
// distance from the pen to its first column, `top` the height of its first
// row above the baseline.
struct GlyphBitmap {
    int width = 0, rows = 0, left = 0, top = 0;
    std::vector<uint8_t> pixels;
};

// One opened face at one pixel size. Not shared between threads: each
// thread that renders opens its own.
class FontFace {
public:
    FontFace();
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    bool open(const FaceLocation& where, int pixelSize, bool bold);
    bool isOpen() const { return face_ != nullptr; }
    int pixelSize() const { return pixelSize_; }
    // The face's ascent in pixels at this size.
    int ascent() const { return ascent_; }
    // false when the face has no glyph for the character or rendering fails.
    // Monochrome glyphs hold only 0 and 255.
    bool render(char32_t cp, bool monochrome, GlyphBitmap& out);

private:
    void close();
    void* library_ = nullptr; // FT_Library
    void* face_ = nullptr;    // FT_Face
    int pixelSize_ = 0;
    int ascent_ = 0;
    bool bold_ = false;
};

} // namespace qarn
