/*
 * Tests the glyph atlas from single glyphs up to text drawn into images. A GlyphStyle fixes the
 * cell size, each glyph is rendered into two planes (glyph, then edge), and the atlas keeps these
 * for all slots behind a header that also serves to match the cache file. loadGlyphAtlas() either
 * reads that file or builds and writes it, and must run before the text writers are used.
 * AtlasGame gives these tests an engine with a temporary game folder. The tests check pixels by
 * counting ink in chosen columns, so they hold for differing font outlines.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/text_encoding.h"
#include "resources/archives.h"
#include "resources/picture_codec.h"
#include "presentation/glyph_atlas.h"
#include "presentation/glyph_faces.h"
#include "presentation/text_writers.h"
#include "support/game_fixture.h"
#include "support/test_engine.h"

namespace qarn {
namespace {

// Cells are larger than the font size by fixed margins, 12 across and 22 down, so size 10 gives 22
// x 32 and size 12 gives 24 x 34. The literal sizes in the tests below rely on these two margins.
GlyphStyle style(int size, const char* faceUtf8 = "ＭＳ ゴシック") {
    GlyphStyle st;
    st.faceName = test::sjis(faceUtf8);
    st.size = size;
    st.cellWidth = size + 12;
    st.cellHeight = size + 22;
    st.primitiveSize = size;
    return st;
}

// An engine whose game folder is a temporary folder, with font settings.
struct AtlasGame {
    // The folders are declared before the engine, so they are destroyed after it and outlive
    // anything it does while shutting down. The reference e needs t to be constructed first.
    test::TempDir dir, config;
    test::TestEngine t;
    Engine& e = *t;
    explicit AtlasGame(int size) {
        // The root is read when the atlas is loaded, so a test may point it at another folder
        // after construction, as the cache test does.
        e.folders.game.setRoot(dir.path());
        e.settings.file.setPath((config / "settings.reg").string());
        e.settings.fontFace = test::sjis("ＭＳ 明朝");
        e.settings.fontSize = size;
        e.glyphs.threads = 0;
        createGlyphBuffers(e);
    }
};

int inkInside(const uint8_t* plane, int w, int h, int& minX, int& minY, int& maxX, int& maxY) {
    int ink = 0;
    // These starting values are outside the plane on purpose: a plane without ink returns 0 with
    // minX = w, minY = h and both maxima -1, so callers should check the count before trusting the
    // box.
    minX = w, minY = h, maxX = -1, maxY = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (plane[y * w + x]) {
                ++ink;
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    return ink;
}

TEST(GlyphAtlas, SlotsOfCodes) {
    // Single bytes 32 to 223 take slots 0 to 191. After them each lead byte from 0x81 has 191
    // slots, one for each trail byte 0x40 to 0xFE. So 0x8240 is 192 + 191 = 383, and 0xF7FE is 192
    // + 118 * 191 + 190 = 22920.
    const std::pair<uint32_t, int> cases[] = {{32, 0},       {223, 191},    {224, -1},     {31, -1},
                                              {0x8140, 192}, {0x81FE, 382}, {0x8240, 383}, {0x813F, -1},
                                              {0x81FF, -1},  {0x8130, -1},  {0xFE40, -1},  {0xF7FE, 22920}};
    for (auto [code, slot] : cases) EXPECT_EQ(atlasSlot(code), slot) << std::hex << code;
    // Trail byte 0x7F is counted in the slot numbering, yet nothing is rendered for it.
    EXPECT_FALSE(atlasRenders(0x817F));
    EXPECT_FALSE(atlasRenders(0xF840));
    EXPECT_TRUE(atlasRenders(0x82A0));
}

TEST(GlyphAtlas, BlurPassArithmetic) {
    // A single bright pixel at the centre of a 5 x 5 plane.
    std::vector<uint8_t> src(25, 0), dst(25, 0);
    src[12] = 200;
    // A factor of 512 with the shift by 11 divides the weighted sum by four, so the results are
    // 100 at the centre, 50 beside it and 25 on the diagonal.
    blurPass(src.data(), dst.data(), 5, 5, 512);
    EXPECT_EQ(dst[12], (512 * 400) >> 11);      // 2 x centre
    EXPECT_EQ(dst[7], (512 * 200) >> 11);       // straight neighbour
    EXPECT_EQ(dst[6], (512 * 100) >> 11);       // diagonal: half, rounded down
    EXPECT_EQ(dst[0], 0);                       // borders stay 0
    // On a flat plane the weights add up to about 8 x 255, a quarter of which is about 510, so the
    // result must be clamped to fit a byte.
    src.assign(25, 255);
    blurPass(src.data(), dst.data(), 5, 5, 512);
    EXPECT_EQ(dst[12], 255);                    // saturated
}

TEST(GlyphAtlas, AGlyphHasInkInsideItsCellAndAnEdge) {
    for (int size : {16, 24, 40}) {
        GlyphStyle st = style(size);
        const CodeTable codes;
        FontFace face;
        auto where = locateFace(st.faceName);
        ASSERT_TRUE(where);
        ASSERT_TRUE(face.open(*where, size, false));
        // One buffer holds both planes one after the other: the glyph in the first half, its edge
        // in the second. Each has cellWidth * cellHeight bytes.
        std::vector<uint8_t> planes(2 * size_t(st.cellWidth) * st.cellHeight, 0), scratch;
        renderGlyph(st, &face, codes, 0x8ABF /* 漢 */, planes.data(), scratch);
        int x0, y0, x1, y1;
        const int ink = inkInside(planes.data(), st.cellWidth, st.cellHeight, x0, y0, x1, y1);
        EXPECT_GT(ink, size) << size;
        // The glyph must keep clear of the first and last rows and of the last column. Column 0 is
        // left unchecked because a glyph may start there.
        EXPECT_GE(y0, 1) << size;
        EXPECT_LT(y1, st.cellHeight - 1) << size;
        EXPECT_LT(x1, st.cellWidth - 1) << size;
        // Glyph values come in steps of four, except that full ink may be 255.
        for (size_t i = 0; i < planes.size() / 2; ++i) EXPECT_EQ(planes[i] % 4 == 0 || planes[i] == 255, true);
        const uint8_t* edge = planes.data() + planes.size() / 2;
        int ex0, ey0, ex1, ey1;
        EXPECT_GE(inkInside(edge, st.cellWidth, st.cellHeight, ex0, ey0, ex1, ey1), ink);
        // When the glyph starts in column 0 the edge may still start in column 1, hence the max().
        EXPECT_LE(ex0, std::max(x0, 1)); // the edge reaches around the glyph
        EXPECT_LE(ey0, y0);
    }
}

TEST(GlyphAtlas, ParallelBuildEqualsOneThread) {
    const GlyphStyle st = style(10);
    std::vector<uint8_t> one, all;
    // The last argument is the thread count, where 0 leaves the number to the renderer. Byte
    // equality shows that the result does not depend on how the slots were shared out.
    renderAtlas(st, one, 1);
    renderAtlas(st, all, 0);
    ASSERT_EQ(one.size(), kFontsetHeaderSize + 2 * size_t(22) * 32 * kAtlasSlots);
    EXPECT_TRUE(one == all);
    // Header: W and H low bytes, then the name.
    EXPECT_EQ(one[0], 22);
    EXPECT_EQ(one[1], 32);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&one[2]), st.faceName.size()), st.faceName);
}

TEST(GlyphAtlas, TheCacheFileRoundTripAndMismatches) {
    AtlasGame g(12);
    loadGlyphAtlas(g.e);
    // The temporary folder starts without a cache file, so the first load has to build one.
    EXPECT_TRUE(g.e.glyphs.builtThisRun);
    const auto path = fontsetPath(g.e);
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(std::filesystem::file_size(path), kFontsetHeaderSize + 2u * 24 * 34 * kAtlasSlots);
    const std::vector<uint8_t> built = g.e.glyphs.file;
    // A second start loads it.
    AtlasGame again(12);
    again.e.folders.game.setRoot(g.dir.path());
    loadGlyphAtlas(again.e);
    EXPECT_FALSE(again.e.glyphs.builtThisRun);
    EXPECT_TRUE(again.e.glyphs.file == built);
    // Only the bold flag changed: the header does not record it.
    AtlasGame bold(12);
    bold.e.folders.game.setRoot(g.dir.path());
    bold.e.settings.fontBold = 1;
    loadGlyphAtlas(bold.e);
    EXPECT_FALSE(bold.e.glyphs.builtThisRun);
    // A truncated file is rebuilt (and written whole again).
    std::filesystem::resize_file(path, 4096);
    AtlasGame cut(12);
    cut.e.folders.game.setRoot(g.dir.path());
    loadGlyphAtlas(cut.e);
    EXPECT_TRUE(cut.e.glyphs.builtThisRun);
    EXPECT_EQ(std::filesystem::file_size(path), built.size());
    // Another face name is rebuilt.
    std::vector<uint8_t> file;
    // The file was written for ＭＳ 明朝. The cell size is the same here, so the face name in the
    // header is what differs.
    EXPECT_FALSE(readFontsetFile(path, style(12, "ＭＳ ゴシック"), file));
    // The font values are stored.
    EXPECT_EQ(g.e.settings.file.text(g.e.settings.gameSection, "FONT_NAME").value_or(""), test::sjis("ＭＳ 明朝"));
}

TEST(GlyphAtlas, LargeSizesNeverMatchTheOneByteHeader) {
    GlyphStyle st = style(244);
    // 244 + 12 is 256, whose low byte is 0, so the stored byte no longer tells the real width.
    EXPECT_EQ(fontsetHeader(st)[0], (244 + 12) & 0xFF);
    test::TempDir dir;
    std::vector<uint8_t> file;
    EXPECT_FALSE(readFontsetFile(dir / "_FONTSET.QND", st, file));
}

TEST(GlyphAtlas, CellsPastTheLargestFontSizeAreNeitherRenderedNorRead) {
    // The 60 x 70 cell is the largest size plus the margins of 12 and 22, which makes that size
    // 48. One more and the byte count is 0, which stands for a style that is not supported.
    EXPECT_EQ(fontsetBytes(style(kMaxFontSize)), kFontsetHeaderSize + 2u * 60 * 70 * kAtlasSlots);
    EXPECT_EQ(fontsetBytes(style(kMaxFontSize + 1)), 0u);
    // The buffer starts with content so that the test shows it being emptied, not merely left
    // alone.
    std::vector<uint8_t> built{1, 2, 3};
    renderAtlas(style(kMaxFontSize + 1), built, 1);
    EXPECT_TRUE(built.empty());
    // A cache file of the full length that 243-pixel cells would give (3.3 GB,
    // sparse) with a matching header is refused before anything is allocated.
    const GlyphStyle huge = style(243);
    test::TempDir dir;
    const auto path = dir / "_FONTSET.QND";
    const std::vector<uint8_t> header = fontsetHeader(huge);
    test::writeFile(path, std::string(header.begin(), header.end()));
    std::filesystem::resize_file(path, kFontsetHeaderSize + 2ull * 255 * 265 * kAtlasSlots);
    std::vector<uint8_t> file;
    EXPECT_FALSE(readFontsetFile(path, huge, file));
    // Capacity is checked rather than size, because a buffer that was enlarged and then cleared
    // would also have size 0.
    EXPECT_EQ(file.capacity(), 0u);
    // The engine's style never asks for more than the largest size.
    AtlasGame g(255);
    const GlyphStyle st = currentGlyphStyle(g.e);
    EXPECT_EQ(st.size, kMaxFontSize);
    EXPECT_EQ(st.cellWidth, kMaxCellWidth);
    EXPECT_EQ(st.cellHeight, kMaxCellHeight);
}

TEST(GlyphAtlas, HiraganaImagesAndGlyphGraphics) {
    AtlasGame g(16);
    loadGlyphAtlas(g.e);
    const GlyphAtlas& a = g.e.glyphs;
    for (int k = 0; k < kHiraganaCount; ++k) {
        ASSERT_GE(a.hiraganaImages[size_t(k)], 0);
        ASSERT_GE(a.hiraganaGraphics[size_t(k)], 0);
    }
    // あ (0x82A0, k = 1): B = G = R = the glyph plane, alpha = the edge plane.
    const uint8_t* planes = atlasGlyph(a, 0x82A0);
    // Index 1 is あ because the images count from 0x829F, the small ぁ. The pixels are read as
    // 32-bit words with alpha in the top byte and blue in the lowest.
    const auto* px = reinterpret_cast<const uint32_t*>(g.e.graphics.imagePixels(a.hiraganaImages[1]));
    const size_t n = size_t(a.style.cellWidth) * a.style.cellHeight;
    int inked = 0;
    for (size_t i = 0; i < n; ++i) {
        const uint32_t v = planes[i], al = planes[n + i];
        ASSERT_EQ(px[i], al << 24 | v << 16 | v << 8 | v);
        inked += v != 0;
    }
    EXPECT_GT(inked, 10);
    const GlyphGraphic gg = makeGlyphGraphic(g.e, 0x82A0);
    int w = 0, h = 0;
    EXPECT_EQ(g.e.graphics.graphicSize(gg.graphic, w, h), 0);
    EXPECT_EQ(w, a.style.cellWidth);
    EXPECT_EQ(h, a.style.cellHeight);
    // After a rebuild of every graphic only the graphics are new.
    const int oldImage = a.hiraganaImages[0];
    // This drops graphics but keeps images, so the graphics can be made again from the stored
    // images without rendering any glyph. The image handle must therefore stay the same.
    g.e.graphics.deleteAllGraphics();
    recreateHiraganaGraphics(g.e);
    EXPECT_EQ(a.hiraganaImages[0], oldImage);
    EXPECT_EQ(g.e.graphics.graphicSize(a.hiraganaGraphics[0], w, h), 0);
}

TEST(GlyphAtlas, TextWritersOrGlyphsAndClipEveryEdge) {
    AtlasGame g(16);
    loadGlyphAtlas(g.e);
    const int image = g.e.graphics.makeImage(40, 20, true);
    const std::string text = test::sjis("あい") + "A";
    // Drawn partly above and left of the image: nothing outside is written.
    writeTextColour(g.e, image, -6, -8, text, 16, 0xFFFF0000);
    const auto* px = reinterpret_cast<const uint32_t*>(g.e.graphics.imagePixels(image));
    int red = 0;
    for (int i = 0; i < 40 * 20; ++i) {
        EXPECT_EQ(px[i] & 0x0000FFFF, 0u); // red text: green and blue stay 0
        red += (px[i] >> 16 & 0xFF) != 0;
    }
    EXPECT_GT(red, 5);
    // The third character (at x 26, advance 8) would reach past 40: not drawn.
    const int narrow = g.e.graphics.makeImage(30, 40, true);
    writeTextColour(g.e, narrow, 0, 0, text, 16, 0xFFFFFFFF);
    const auto* q = reinterpret_cast<const uint32_t*>(g.e.graphics.imagePixels(narrow));
    int right = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 16; x < 30; ++x) right += q[y * 30 + x] != 0;
    EXPECT_GT(right, 0);  // い at 16
    // With room to spare, the third character is drawn at x = 16 + 16 = 32, so the count starts
    // just past that.
    const int wide = g.e.graphics.makeImage(60, 40, true);
    writeTextColour(g.e, wide, 0, 0, text, 16, 0xFFFFFFFF);
    const auto* r = reinterpret_cast<const uint32_t*>(g.e.graphics.imagePixels(wide));
    int aInk = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 33; x < 60; ++x) aInk += (r[y * 60 + x] & 0xFF) != 0;
    EXPECT_GT(aInk, 0);
    // A colour tag in the centred writer.
    const int centred = g.e.graphics.makeImage(80, 40, true);
    // Tags must take no width. The single 8-pixel character then starts near (80 - 8) / 2 = 36; if
    // the tag text were measured too, it would begin much further left.
    writeCentredText(g.e, centred, 0, "[C F00]A[X]", 16, 0xFFFFFFFF);
    const auto* c = reinterpret_cast<const uint32_t*>(g.e.graphics.imagePixels(centred));
    int left = 0, centre = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 80; ++x) {
            // White has red in it as well, so text left in the default colour would get past this
            // line and fail the check for green and blue.
            if (!(c[y * 80 + x] & 0x00FF0000)) continue;
            EXPECT_EQ(c[y * 80 + x] & 0x0000FFFF, 0u);
            (x < 30 ? left : centre)++;
        }
    EXPECT_EQ(left, 0);
    EXPECT_GT(centre, 0);
}

// Counts the pixels with ink in columns [x0, x1) of a w-wide image.
int inkInColumns(const uint8_t* pixels, int w, int h, int x0, int x1) {
    const auto* px = reinterpret_cast<const uint32_t*>(pixels);
    // A pixel counts when any of its four bytes is set, alpha included.
    int ink = 0;
    for (int y = 0; y < h; ++y)
        for (int x = x0; x < x1; ++x) ink += px[y * w + x] != 0;
    return ink;
}

TEST(GlyphAtlas, PlainAndSizedWritersColoursAndSpaces) {
    AtlasGame g(16);
    loadGlyphAtlas(g.e);
    // The plain writer draws in the colour of S30.
    g.e.vars.s[30] = static_cast<int32_t>(0xFF0000FFu);
    const int plain = g.e.graphics.makeImage(40, 40, true);
    writeText(g.e, plain, 0, 0, "AB", 16);
    const auto* px = reinterpret_cast<const uint32_t*>(g.e.graphics.imagePixels(plain));
    int blue = 0;
    for (int i = 0; i < 40 * 40; ++i) {
        EXPECT_EQ(px[i] & 0x00FFFF00, 0u);
        blue += (px[i] & 0xFF) != 0;
    }
    EXPECT_GT(blue, 5);
    // Sized glyphs: line height 20, so a double-byte character advances 20;
    // the full-width space advances without drawing.
    const std::string text = test::sjis("　あ");
    const int sized = g.e.graphics.makeImage(60, 40, true);
    writeSizedGlyphText(g.e, sized, 0, 0, text, 20, 0xFFFFFFFF);
    const uint8_t* sp = g.e.graphics.imagePixels(sized);
    EXPECT_EQ(inkInColumns(sp, 60, 40, 0, 20), 0);
    EXPECT_GT(inkInColumns(sp, 60, 40, 20, 60), 5);
    // A character whose advance would cross the right edge is not drawn.
    const int narrow = g.e.graphics.makeImage(30, 40, true);
    writeSizedGlyphText(g.e, narrow, 0, 0, text, 20, 0xFFFFFFFF);
    EXPECT_EQ(inkInColumns(g.e.graphics.imagePixels(narrow), 30, 40, 0, 30), 0);
}

TEST(GlyphAtlas, ReplacementGlyphsComeFromPicturesOfTheirName) {
    AtlasGame g(16);
    const std::string heart = test::sjis("★"), missing = test::sjis("☆");
    // Every pixel is opaque with blue 0xC0, the value looked for in the loaded picture's blue
    // plane below.
    std::vector<uint32_t> px(8 * 8, 0xFF0000C0u);
    auto bytes = encodePicture(8, 8, std::span(reinterpret_cast<const uint8_t*>(px.data()), px.size() * 4), 0xC0);
    // The picture's entry name is the character itself in Shift-JIS, which is how the replacement
    // is found.
    test::writeFile(g.dir / "qn_gra.qnd",
                    test::archive(ArchiveFamily::Image, {{heart, std::string(bytes->begin(), bytes->end()), 0, 0}}));
    test::writeFile(g.dir / "qn_scr.qnd", test::archive(ArchiveFamily::Script, {}));
    ASSERT_EQ(mountArchives(g.e.archives, g.e.folders.game, ""), 0);
    // Single-byte characters are skipped; a character without a picture gets none.
    setReplacementGlyphs(g.e, "A" + heart + missing);
    const auto& map = g.e.glyphs.style.replacements;
    ASSERT_EQ(map.size(), 1u);
    // The lead byte goes in the high half, so ★ becomes 0x819A. The casts to uint8_t matter: where
    // char is signed, 0x81 would widen to a negative number and set the upper bits.
    const uint32_t code = uint32_t(uint8_t(heart[0])) << 8 | uint8_t(heart[1]);
    ASSERT_TRUE(map.count(code));
    EXPECT_EQ(map.at(code)->width, 8);
    EXPECT_EQ(map.at(code)->blue.front(), 0xC0);
    setReplacementGlyphs(g.e, "");
    EXPECT_TRUE(g.e.glyphs.style.replacements.empty());
}

TEST(GlyphAtlas, InstalledJapaneseFacesAreSortedDoubleByteNames) {
    // The list depends on the machine. When it is empty, the checks below hold trivially.
    const std::vector<std::string> faces = installedJapaneseFaces();
    EXPECT_TRUE(std::is_sorted(faces.begin(), faces.end()));
    // Looking only at neighbours finds every duplicate because the list has just been shown to be
    // sorted.
    EXPECT_EQ(std::adjacent_find(faces.begin(), faces.end()), faces.end());
    for (const std::string& f : faces) {
        ASSERT_FALSE(f.empty());
        // A leading @ is how Windows names the vertical-writing variant of a face.
        EXPECT_NE(f[0], '@');
        bool doubleByte = false;
        // Stepping by whole characters keeps a trail byte from being taken for a lead byte.
        for (size_t i = 0; i < f.size(); i += sjisCharLength(f, i)) doubleByte |= sjisCharLength(f, i) == 2;
        EXPECT_TRUE(doubleByte) << toUtf8(f);
        EXPECT_TRUE(faceInstalled(f)) << toUtf8(f);
    }
}

} // namespace
} // namespace qarn
