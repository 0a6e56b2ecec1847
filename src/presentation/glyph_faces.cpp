/*
 * Turns Shift-JIS face names into font files and Unicode characters into coverage bitmaps. A name
 * goes through a fixed table of Windows names, then through a fontconfig match that must cover
 * Japanese; the resulting file and index are what FontFace opens. CodeTable supplies the
 * characters to render, with 0 meaning none, which render refuses. A FontFace owns its own
 * FreeType library and face, and must be opened before it can render.
 */
#include "presentation/glyph_faces.h"

#include <algorithm>
#include <cstring>
#include <iconv.h>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "platform/text_encoding.h"

namespace qarn {
namespace {

// The installed family a Windows face name stands for (UTF-8), or "".
std::string mappedFamily(const std::string& utf8) {
    static constexpr const char* kMincho[] = {"ＭＳ 明朝", "ＭＳ Ｐ明朝", "MS Mincho", "MS PMincho"};
    static constexpr const char* kGothic[] = {"ＭＳ ゴシック", "ＭＳ Ｐゴシック", "MS Gothic", "MS PGothic",
                                              "MS UI Gothic", "メイリオ", "Meiryo", "Meiryo UI"};
    for (const char* n : kMincho)
        if (utf8 == n) return "IPAMincho";
    for (const char* n : kGothic)
        if (utf8 == n) return "IPAGothic";
    return "";
}

// Takes one hiragana (U+3042) and one kanji (U+6F22) as evidence of Japanese coverage; a kana-only
// font fails.
bool coversJapanese(FcPattern* font) {
    FcCharSet* cs = nullptr;
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &cs) != FcResultMatch || !cs) return false;
    return FcCharSetHasChar(cs, 0x3042) && FcCharSetHasChar(cs, 0x6F22);
}

// Fontconfig answers with its closest font even when the family is not installed, so a result may
// belong to another family. The empty result comes from finding no font, no file name or no
// Japanese coverage. An empty family leaves the choice to the language alone.
std::optional<FaceLocation> match(const std::string& familyUtf8) {
    FcPattern* pattern = FcPatternCreate();
    if (!familyUtf8.empty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(familyUtf8.c_str()));
    FcLangSet* langs = FcLangSetCreate();
    FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>("ja"));
    FcPatternAddLangSet(pattern, FC_LANG, langs);
    // The pattern holds its own copy of the language set, so this one can go at once.
    FcLangSetDestroy(langs);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* font = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    std::optional<FaceLocation> out;
    if (font) {
        FcChar8* file = nullptr;
        int index = 0;
        if (coversJapanese(font) && FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch) {
            FcPatternGetInteger(font, FC_INDEX, 0, &index);
            // The file string belongs to the font pattern, so it is copied before the pattern is
            // destroyed.
            out = FaceLocation{reinterpret_cast<const char*>(file), index};
        }
        FcPatternDestroy(font);
    }
    return out;
}

// Every family name (all languages) of the installed faces with Japanese.
std::vector<std::string> japaneseFamilies() {
    std::vector<std::string> names;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_CHARSET, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    if (set) {
        for (int i = 0; i < set->nfont; ++i) {
            if (!coversJapanese(set->fonts[i])) continue;
            FcChar8* family = nullptr;
            // A face can carry several family names, for instance one per language; k walks them
            // until fontconfig reports no more.
            for (int k = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, k, &family) == FcResultMatch; ++k)
                names.emplace_back(reinterpret_cast<const char*>(family));
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return names;
}

} // namespace

std::optional<FaceLocation> locateFace(std::string_view sjisName) {
    const std::string utf8 = toUtf8(sjisName);
    std::string family = mappedFamily(utf8);
    if (family.empty()) family = utf8;
    if (auto found = match(family)) return found;
    return match("");
}

bool knownFaceName(std::string_view sjisName) { return !mappedFamily(toUtf8(sjisName)).empty(); }

// Compares against real family names without the Windows mapping, so a mapped name counts only if
// a font truly bears it.
bool faceInstalled(std::string_view sjisName) {
    const std::string utf8 = toUtf8(sjisName);
    for (const std::string& f : japaneseFamilies())
        if (f == utf8) return true;
    return false;
}

std::vector<std::string> installedJapaneseFaces() {
    std::vector<std::string> out;
    for (const std::string& f : japaneseFamilies()) {
        auto sjis = fromUtf8(f);
        if (!sjis || sjis->empty() || (*sjis)[0] == '@') continue;
        bool doubleByte = false;
        // Steps by whole characters, so a trail byte is not mistaken for a lead byte.
        for (size_t i = 0; i < sjis->size(); i += sjisCharLength(*sjis, i))
            if (sjisCharLength(*sjis, i) == 2) doubleByte = true;
        if (doubleByte) out.push_back(*sjis);
    }
    // unique drops only neighbouring repeats, hence the sort first.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

CodeTable::CodeTable() : table_(65536, 0) {
    iconv_t cd = iconv_open("UTF-32LE", "CP932");
    // Without the converter the table stays all 0, and every code then counts as having no
    // character.
    if (cd == reinterpret_cast<iconv_t>(-1)) return;
    auto convert = [&](const char* bytes, size_t n) -> char32_t {
        char* in = const_cast<char*>(bytes);
        size_t inLeft = n;
        char out[8];
        char* o = out;
        size_t outLeft = sizeof out;
        // Resets the converter, so a failed code cannot affect the next one.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // Accepts only a code that is fully consumed and yields exactly one UTF-32 unit.
        if (iconv(cd, &in, &inLeft, &o, &outLeft) == static_cast<size_t>(-1) || inLeft != 0 ||
            o - out != 4)
            return 0;
        uint32_t v = 0;
        std::memcpy(&v, out, 4);
        return static_cast<char32_t>(v);
    };
    for (unsigned c = 0x20; c < 0x100; ++c) {
        // A lead byte means nothing alone, so its single-byte entry stays 0.
        if (isSjisLead(static_cast<unsigned char>(c))) continue;
        const char b = static_cast<char>(c);
        table_[c] = convert(&b, 1);
    }
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (!isSjisLead(static_cast<unsigned char>(lead))) continue;
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F) continue;
            const char b[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            // Bytes 0x82 0xA0 fill entry 0x82A0 (33440) with U+3042.
            table_[lead * 256 + trail] = convert(b, 2);
        }
    }
    iconv_close(cd);
}

FontFace::FontFace() = default;
FontFace::~FontFace() { close(); }

void FontFace::close() {
    // The face goes before its library, since closing the library would free the face too.
    if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
    face_ = nullptr;
    library_ = nullptr;
}

bool FontFace::open(const FaceLocation& where, int pixelSize, bool bold) {
    close();
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) return false;
    // Stored before the face is opened, so close() can release it on the failure paths below.
    library_ = lib;
    FT_Face face = nullptr;
    if (FT_New_Face(lib, where.file.c_str(), where.index, &face) != 0) {
        close();
        return false;
    }
    face_ = face;
    pixelSize_ = std::clamp(pixelSize, 1, 1000);
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize_)) != 0) {
        close();
        return false;
    }
    // FreeType metrics are in 1/64 pixel; adding 32 rounds to nearest, so 1400 (21.875 pixels)
    // gives 22.
    ascent_ = static_cast<int>((face->size->metrics.ascender + 32) >> 6);
    bold_ = bold;
    return true;
}

bool FontFace::render(char32_t cp, bool monochrome, GlyphBitmap& out) {
    out = GlyphBitmap{};
    if (!face_ || cp == 0) return false;
    FT_Face face = static_cast<FT_Face>(face_);
    const FT_UInt index = FT_Get_Char_Index(face, cp);
    // Index 0 is the font's missing-glyph box, which is reported as failure rather than drawn.
    if (index == 0) return false;
    // Embedded bitmaps are skipped so that scalable faces yield an outline, which the bold step
    // needs.
    const FT_Int32 flags = monochrome ? (FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP)
                                      : (FT_LOAD_TARGET_NORMAL | FT_LOAD_NO_BITMAP);
    if (FT_Load_Glyph(face, index, flags) != 0) return false;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE && bold_) {
        // Strength is in 1/64 pixel: size 48 gives 128, two pixels, while sizes up to 12 get the
        // half-pixel minimum.
        const FT_Pos strength = std::max<FT_Pos>(32, FT_Pos(pixelSize_) * 64 / 24);
        FT_Outline_EmboldenXY(&slot->outline, strength, strength);
    }
    if (FT_Render_Glyph(slot, monochrome ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0)
        return false;
    const FT_Bitmap& bm = slot->bitmap;
    out.width = static_cast<int>(bm.width);
    out.rows = static_cast<int>(bm.rows);
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    out.pixels.assign(size_t(out.width) * size_t(out.rows), 0);
    for (int y = 0; y < out.rows; ++y) {
        // Rows are pitch bytes apart, which may differ from the width through padding or packed
        // bits.
        const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
        uint8_t* dst = &out.pixels[size_t(y) * size_t(out.width)];
        for (int x = 0; x < out.width; ++x) {
            // Monochrome rows pack eight pixels a byte, leftmost in the high bit: x = 10 tests
            // 0x20 in byte 1.
            if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
                dst[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
            else
                dst[x] = row[x];
        }
    }
    return true;
}

} // namespace qarn
