/*
 * Finds fonts through fontconfig, opens them with FreeType and writes UTF-8 text into a
 * MenuCanvas. open comes first and puts the primary face at index 0 of faces_; lookup appends more
 * faces when it meets a character that the open ones lack. measure and draw take the same path,
 * from decodeUtf8 through lookup to FT_Load_Glyph, and share the glyph cache. Cached entries hold
 * indices into faces_, so open clears both containers together.
 */
#include "platform/menu_font.h"

#include <algorithm>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace qarn {

// Clips the rectangle to the canvas, so it may lie partly or wholly outside. When a row has
// nothing left, max(x0, x1) makes the range empty instead of reversed.
void MenuCanvas::fill(int x, int y, int w, int h, uint32_t color) {
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + w, width), y1 = std::min(y + h, height);
    for (int yy = y0; yy < y1; ++yy)
        std::fill(pixels + size_t(yy) * width + x0, pixels + size_t(yy) * width + std::max(x0, x1),
                  color);
}

// Mixes blue, green and red one by one; the 127 rounds to the nearest value. Black over 255 at
// coverage 128 gives (0 + 255 * 127 + 127) / 255 = 127. The result is opaque whatever was there
// before.
void MenuCanvas::blend(int x, int y, uint32_t color, int coverage) {
    if (x < 0 || y < 0 || x >= width || y >= height || coverage <= 0) return;
    if (coverage > 255) coverage = 255;
    uint32_t& d = pixels[size_t(y) * width + x];
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t s = (color >> shift) & 0xFF, t = (d >> shift) & 0xFF;
        const uint32_t v = (s * coverage + t * (255 - coverage) + 127) / 255;
        out |= v << shift;
    }
    d = out;
}

std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = s[i];
        // The top bits of the first byte give the length; 0 marks a byte that cannot start a
        // character, such as a stray continuation byte.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // Keeps the payload bits of the first byte; each further byte adds six. E3 81 82 goes from
        // 0x3 to 0xC1 to 0x3042.
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = len > 0 && i + len <= s.size();
        for (int k = 1; ok && k < len; ++k) {
            const unsigned char t = s[i + k];
            if ((t & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (t & 0x3F);
        }
        // Smallest code point that needs each length, indexed by len. It rejects overlong forms:
        // C0 80 decodes to 0, below the 0x80 that two bytes require.
        static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (ok && (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (!ok) {
            out.push_back(0xFFFD);
            // Only one byte is skipped, so a valid character right after a broken sequence
            // survives: E3 41 gives U+FFFD and then "A".
            ++i;
            continue;
        }
        out.push_back(cp);
        i += len;
    }
    return out;
}

struct MenuFont::Face {
    FT_Face face = nullptr;
    std::string file;
    int index = 0;
    ~Face() {
        if (face) FT_Done_Face(face);
    }
};

namespace {

// Asks fontconfig for the best face for `pattern`; when `mustHave` is not 0
// the face must hold that character. Returns false when there is none.
bool matchFace(FcPattern* pattern, char32_t mustHave, std::string& file, int& index) {
    // Fontconfig needs both substitutions done on a pattern before FcFontMatch.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    bool found = false;
    if (match) {
        FcChar8* path = nullptr;
        int idx = 0;
        FcCharSet* charset = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path) {
            if (FcPatternGetInteger(match, FC_INDEX, 0, &idx) != FcResultMatch) idx = 0;
            found = true;
            // FcFontMatch returns the nearest font even when that font lacks the wanted character,
            // so coverage is checked on the result.
            if (mustHave != 0)
                found = FcPatternGetCharSet(match, FC_CHARSET, 0, &charset) == FcResultMatch &&
                        FcCharSetHasChar(charset, mustHave);
            if (found) {
                // The path belongs to match, so it is copied before match is destroyed.
                file = reinterpret_cast<const char*>(path);
                index = idx;
            }
        }
        FcPatternDestroy(match);
    }
    return found;
}

bool matchByName(const char* name, char32_t mustHave, std::string& file, int& index) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name));
    if (!pattern) return false;
    const bool found = matchFace(pattern, mustHave, file, index);
    FcPatternDestroy(pattern);
    return found;
}

bool matchByChar(char32_t cp, std::string& file, int& index) {
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* charset = FcCharSetCreate();
    if (!pattern || !charset) {
        if (pattern) FcPatternDestroy(pattern);
        if (charset) FcCharSetDestroy(charset);
        return false;
    }
    FcCharSetAddChar(charset, cp);
    FcPatternAddCharSet(pattern, FC_CHARSET, charset);
    // The pattern holds its own reference to the set, so this one can be dropped at once.
    FcCharSetDestroy(charset);
    const bool found = matchFace(pattern, cp, file, index);
    FcPatternDestroy(pattern);
    return found;
}

constexpr char32_t kHiraganaA = 0x3042;

} // namespace

MenuFont::MenuFont() = default;

MenuFont::~MenuFont() {
    // The faces must go before the library: FT_Done_FreeType also destroys faces that are still
    // open, and ~Face would then free them a second time.
    glyphs_.clear();
    faces_.clear();
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

// Returns the position in faces_, reusing a face that is already open, or -1 on failure. Faces are
// only appended here, and only once fully set up, so indices in cached glyph references stay
// valid.
int MenuFont::openFace(const std::string& file, int faceIndex) {
    for (size_t i = 0; i < faces_.size(); ++i)
        if (faces_[i]->file == file && faces_[i]->index == faceIndex) return int(i);
    auto f = std::make_unique<Face>();
    if (FT_New_Face(static_cast<FT_Library>(library_), file.c_str(), faceIndex, &f->face) != 0) {
        f->face = nullptr;
        return -1;
    }
    if (FT_Set_Pixel_Sizes(f->face, 0, pixelSize_) != 0) return -1;
    f->file = file;
    f->index = faceIndex;
    faces_.push_back(std::move(f));
    return int(faces_.size() - 1);
}

bool MenuFont::open(int pixelSize) {
    glyphs_.clear();
    faces_.clear();
    primaryFile_.clear();
    pixelSize_ = std::max(pixelSize, 1);
    if (!library_) {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0) return false;
        library_ = lib;
    }
    std::string file;
    int index = 0;
    // The first two tries must hold a Japanese character; the last accepts any sans-serif face, so
    // that Latin labels at least can be drawn.
    const bool found = matchByName("IPAGothic:lang=ja", kHiraganaA, file, index) ||
                       matchByName(":lang=ja", kHiraganaA, file, index) ||
                       matchByName("sans-serif", 0, file, index);
    if (!found || openFace(file, index) != 0) {
        faces_.clear();
        return false;
    }
    primaryFile_ = file;
    const FT_Size_Metrics& m = faces_[0]->face->size->metrics;
    // FreeType metrics are in 1/64 pixel, and adding 63 rounds up: 833 (just over 13 pixels) gives
    // 14. The descender is negative below the baseline, so subtracting it adds its depth.
    ascent_ = int((m.ascender + 63) >> 6);
    lineHeight_ = int((m.ascender - m.descender + 63) >> 6);
    return true;
}

MenuFont::GlyphRef MenuFont::lookup(char32_t cp) {
    auto it = glyphs_.find(cp);
    if (it != glyphs_.end()) return it->second;
    GlyphRef ref;
    for (size_t i = 0; i < faces_.size() && ref.face < 0; ++i) {
        const unsigned g = FT_Get_Char_Index(faces_[i]->face, cp);
        if (g != 0) ref = {int(i), g};
    }
    if (ref.face < 0 && !faces_.empty()) {
        std::string file;
        int index = 0;
        if (matchByChar(cp, file, index)) {
            const int f = openFace(file, index);
            if (f >= 0) {
                const unsigned g = FT_Get_Char_Index(faces_[f]->face, cp);
                if (g != 0) ref = {f, g};
            }
        }
    }
    // Misses are stored too, so fontconfig is searched once per character until open clears the
    // map.
    glyphs_[cp] = ref;
    return ref;
}

bool MenuFont::covers(char32_t cp) { return available() && lookup(cp).face >= 0; }

int MenuFont::measure(std::string_view utf8) {
    if (!available()) return 0;
    int width = 0;
    for (char32_t cp : decodeUtf8(utf8)) {
        const GlyphRef g = lookup(cp);
        if (g.face < 0) {
            // The same width as the hollow box in draw, so measured and drawn text agree: at 14
            // pixels it is 42 / 5 = 8.
            width += pixelSize_ * 3 / 5;
            continue;
        }
        FT_Face face = faces_[g.face]->face;
        if (FT_Load_Glyph(face, g.index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) == 0)
            width += int((face->glyph->advance.x + 32) >> 6);
    }
    return width;
}

int MenuFont::draw(MenuCanvas& canvas, int x, int baselineY, std::string_view utf8,
                   uint32_t color) {
    if (!available()) return 0;
    const int start = x;
    for (char32_t cp : decodeUtf8(utf8)) {
        const GlyphRef g = lookup(cp);
        if (g.face < 0) {
            // No installed face holds it: a hollow box in its place.
            const int w = pixelSize_ * 3 / 5, h = ascent_ * 4 / 5;
            const int top = baselineY - h;
            canvas.fill(x + 1, top, w - 2, 1, color);
            canvas.fill(x + 1, baselineY - 1, w - 2, 1, color);
            canvas.fill(x + 1, top, 1, h, color);
            canvas.fill(x + w - 2, top, 1, h, color);
            x += w;
            continue;
        }
        FT_Face face = faces_[g.face]->face;
        if (FT_Load_Glyph(face, g.index, FT_LOAD_RENDER | FT_LOAD_NO_BITMAP) != 0) continue;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        // bitmap_top counts upwards from the baseline while canvas rows count downwards, hence the
        // subtraction.
        const int left = x + slot->bitmap_left, top = baselineY - slot->bitmap_top;
        for (unsigned row = 0; row < bm.rows; ++row) {
            // The pitch can be negative; without the signed cast, multiplying it by the unsigned
            // row would wrap around.
            const unsigned char* line = bm.buffer + ptrdiff_t(row) * bm.pitch;
            for (unsigned col = 0; col < bm.width; ++col) {
                int coverage;
                // One bit per pixel, leftmost in the highest bit: column 10 is tested in byte 1
                // with mask 0x20.
                if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
                    coverage = (line[col >> 3] & (0x80 >> (col & 7))) ? 255 : 0;
                else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY)
                    coverage = bm.num_grays > 1 ? line[col] * 255 / (bm.num_grays - 1) : line[col];
                else
                    continue;
                canvas.blend(left + int(col), top + int(row), color, coverage);
            }
        }
        x += int((slot->advance.x + 32) >> 6);
    }
    return x - start;
}

} // namespace qarn
