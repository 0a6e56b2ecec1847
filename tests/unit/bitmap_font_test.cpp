/*
 * Builds the engine's bitmap font once and checks it from the cell table up to drawn text. The
 * first tests look at how character codes map to cells and at the ink inside them. The later ones
 * draw into images of their own and read the pixels back, mostly reduced to the columns that hold
 * ink, to prove spacing, the width limit and clipping. All of them share one engine, so a changed
 * setting lasts into the tests that run after it.
 */
#include <gtest/gtest.h>

#include "shell/bitmap_font.h"
#include "support/game_fixture.h"
#include "support/test_engine.h"

namespace qarn {
namespace {

// One engine with the built-in font for the whole suite (it is built once
// per process in the engine too).
class BitmapFontTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. The font must be built here, as the tests read
    // its cells and draw with it straight away.
    static void SetUpTestSuite() {
        t_ = new test::TestEngine;
        buildBitmapFont(**t_);
    }
    static void TearDownTestSuite() { delete t_; }
    Engine& e() { return **t_; }
    // The tests rely on a new image being all zero, because any other pixel value counts as ink.
    int image(int w, int h) { return e().graphics.makeImage(w, h, true); }
    const uint32_t* pixels(int im) { return reinterpret_cast<const uint32_t*>(e().graphics.imagePixels(im)); }
    // The columns (x) that hold ink.
    std::vector<bool> inkColumns(int im, int w, int h) {
        // w must be the image's true width: it is also the row length used to find a pixel.
        std::vector<bool> cols(size_t(w), false);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (pixels(im)[y * w + x]) cols[size_t(x)] = true;
        return cols;
    }
    static test::TestEngine* t_;
};
test::TestEngine* BitmapFontTest::t_ = nullptr;

TEST_F(BitmapFontTest, CellNumbering) {
    // Codes 32 to 223 fill cells 0 to 191. After them each lead byte has 189 cells for the trail
    // bytes 0x40 to 0xFC, so 0x81FC is 192 + 188 = 380. Lead bytes 0xA0 to 0xDF have no cells,
    // which makes 0xE0 follow 0x9F directly as row 31.
    const std::pair<uint32_t, int> cases[] = {{31, -1},      {32, 0},      {223, 191},   {224, -1},
                                              {0x8140, 192}, {0x81FC, 380}, {0x8240, 381}, {0x9F40, 192 + 30 * 189},
                                              {0xE040, 192 + 31 * 189}, {0xEFFC, 192 + 46 * 189 + 188},
                                              {0xF040, -1},  {0x813F, -1},  {0x81FD, -1},  {0xA040, -1}};
    for (auto [code, cell] : cases) EXPECT_EQ(bitmapCell(code), cell) << std::hex << code;
    // A cell is 16 by 16 pixels with one byte each.
    EXPECT_EQ(e().bitmapFont.cells.size(), size_t(kBitmapCells) * 256);
}

TEST_F(BitmapFontTest, CellsHoldCrispInk) {
    // bitmapCell gives -1 for a code without a cell, which must never be used as an index. 'A' is
    // 65 - 32 = cell 33, and 0x8ABF is 192 + 9 * 189 + 127 = 2020.
    const uint8_t* a = &e().bitmapFont.cells[size_t(bitmapCell('A')) * 256];
    const uint8_t* kanji = &e().bitmapFont.cells[size_t(bitmapCell(0x8ABF)) * 256];
    int inkA = 0, inkK = 0;
    for (int i = 0; i < 256; ++i) {
        // Just off or fully on: smoothed edges would bring in values between.
        EXPECT_TRUE(a[i] == 0 || a[i] == 255);
        inkA += a[i] != 0;
        inkK += kanji[i] != 0;
    }
    EXPECT_GT(inkA, 8);
    EXPECT_GT(inkK, inkA);
    // Cell 0 belongs to code 32, the space.
    const uint8_t* space = &e().bitmapFont.cells[0];
    for (int i = 0; i < 256; ++i) EXPECT_EQ(space[i], 0);
}

TEST_F(BitmapFontTest, ColumnsOfASingleAndDoubleByteText) {
    const int im = image(64, 16);
    // A takes columns 0 to 7, the two-byte character 8 to 23 and B 24 to 31. The width of 200
    // allows 200 / 8 - 2 = 23 bytes, so it cuts nothing here.
    drawBitmapText(e(), "A" + test::sjis("漢") + "B", 0, 0, im, 0xFFFFFFFF, 200);
    const auto cols = inkColumns(im, 64, 16);
    auto inkIn = [&](int x0, int x1) {
        for (int x = x0; x < x1; ++x)
            if (cols[size_t(x)]) return true;
        return false;
    };
    EXPECT_TRUE(inkIn(0, 8));
    EXPECT_TRUE(inkIn(8, 24));
    EXPECT_TRUE(inkIn(24, 32));
    EXPECT_FALSE(inkIn(33, 64));
}

TEST_F(BitmapFontTest, WidthLimitsTheBytesDrawn) {
    const std::string twelve(12, 'H');
    const int im = image(200, 16);
    drawBitmapText(e(), twelve, 0, 0, im, 0xFFFFFFFF, 98); // 98 / 8 - 2 = 10 bytes
    const auto cols = inkColumns(im, 200, 16);
    bool tenth = false, eleventh = false;
    // At 8 pixels a byte the tenth H fills columns 72 to 79, and an eleventh would start at 80.
    for (int x = 72; x < 80; ++x) tenth |= cols[size_t(x)];
    for (int x = 80; x < 96; ++x) eleventh |= cols[size_t(x)];
    EXPECT_TRUE(tenth);
    EXPECT_FALSE(eleventh);
    const int none = image(64, 16);
    // 23 / 8 - 2 is 0, so not even the first letter is drawn.
    drawBitmapText(e(), "HHH", 0, 0, none, 0xFFFFFFFF, 23);
    for (bool c : inkColumns(none, 64, 16)) EXPECT_FALSE(c);
}

TEST_F(BitmapFontTest, LeadBytesAtTheLimitAndAtTheEnd) {
    // A double-byte character starting at the last allowed byte is whole.
    const int im = image(64, 16);
    drawBitmapText(e(), "A" + test::sjis("漢"), 0, 0, im, 0xFFFFFFFF, 8 * 4); // limit 2
    bool kanji = false;
    const auto cols = inkColumns(im, 64, 16);
    // Columns 16 to 23 are the right half of the character, whose second byte is the third of the
    // text and so already past the limit of 2.
    for (int x = 16; x < 24; ++x) kanji |= cols[size_t(x)];
    EXPECT_TRUE(kanji);
    // A lone lead byte at the end forms a code with trail 0: nothing.
    for (char lead : {'\x81', '\x88'}) {
        const int t = image(64, 16);
        // A trail of 0 lies below 0x40, the lowest one with a cell.
        drawBitmapText(e(), std::string(1, lead), 0, 0, t, 0xFFFFFFFF, 200);
        for (bool c : inkColumns(t, 64, 16)) EXPECT_FALSE(c);
    }
}

TEST_F(BitmapFontTest, ColoursMaskEachByteAndNothingLeavesTheImage) {
    const int im = image(20, 20);
    // A background that is neither glyph colour, so that black ink can be told from pixels nobody
    // wrote.
    e().graphics.fillImage(im, 0x12345678);
    drawBitmapGlyph(e(), 'W', 0xFF000000, 0, 0, im);
    // From y 8 the 16 rows of the cell reach down to row 23, past the last row, 19.
    drawBitmapGlyph(e(), 'W', 0xFFFFFFFF, 8, 8, im);
    const uint32_t* p = pixels(im);
    int black = 0, white = 0;
    for (int i = 0; i < 400; ++i) {
        if (p[i] == 0xFF000000u) ++black;
        else if (p[i] == 0xFFFFFFFFu) ++white;
        else EXPECT_EQ(p[i], 0x12345678u); // untouched pixels keep their value
    }
    EXPECT_GT(black, 5);
    EXPECT_GT(white, 5);
    // Glyphs hanging over every side of a small image are cut there (the
    // sanitizer build checks that nothing is written outside).
    const int small = image(4, 4);
    // At -12 just the last four columns or rows of the glyph fall inside the image, at 2 just the
    // first two.
    for (int x : {-12, -4, 0, 2})
        for (int y : {-12, -4, 0, 2}) drawBitmapGlyph(e(), 0x8ABF, 0xFFFFFFFF, x, y, small);
    int inked = 0;
    for (int i = 0; i < 16; ++i) inked += pixels(small)[i] != 0;
    EXPECT_GT(inked, 0);
}

TEST_F(BitmapFontTest, SizedTextSpacing) {
    // This stays set in the shared engine after the test.
    e().settings.fontSize = 12;
    const int im = image(120, 40);
    // "AA" then a kanji then "A": columns 0, 1, 2 (2 wide), 4 → x 0, 8, 16, 32.
    drawSizedText(e(), "AA" + test::sjis("漢") + "A", 0, 0, 12, im, 0xFFFFFFFF);
    const auto cols = inkColumns(im, 120, 40);
    // -1 stands for no ink found and fails the check against starts[k], which is never below 0.
    int firstInk[4] = {-1, -1, -1, -1};
    const int starts[5] = {0, 8, 16, 32, 120};
    for (int k = 0; k < 4; ++k)
        for (int x = starts[k]; x < starts[k + 1] && firstInk[k] < 0; ++x)
            if (cols[size_t(x)]) firstInk[k] = x;
    for (int k = 0; k < 4; ++k) EXPECT_GE(firstInk[k], starts[k]) << k;
    // The second A starts exactly 8 pixels after the first.
    EXPECT_EQ(firstInk[1] - firstInk[0], 8);
    // Measured from ink to ink between equal letters, so the blank margin of the glyph cancels out
    // and the pure cell distance of 4 * 8 is left.
    EXPECT_EQ(firstInk[3] - firstInk[0], 32);
}

} // namespace
} // namespace qarn
