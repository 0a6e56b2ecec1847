#include <gtest/gtest.h>

#include <vector>

#include "platform/menu_font.h"

namespace qarn {
namespace {

TEST(MenuFont, DecodesUtf8AndReplacesBadBytes) {
    struct Case {
        std::string in;
        std::u32string want;
    };
    const Case cases[] = {
        {"ab", U"ab"},
        {"\xE3\x81\x82", U"\u3042"},
        {"\xF0\x9F\x98\x80", U"\U0001F600"},
        {"\xFF", U"\uFFFD"},
        {"\xC0\x80", U"\uFFFD\uFFFD"},            // overlong
        {"\xE3\x81", U"\uFFFD\uFFFD"},            // cut short
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},  // a surrogate
        {"a\x80" "b", U"a\uFFFDb"},
    };
    for (const Case& c : cases) EXPECT_EQ(decodeUtf8(c.in), c.want) << c.in;
}

TEST(MenuFont, FindsAJapaneseFaceAndWritesWithIt) {
    MenuFont font;
    ASSERT_TRUE(font.open(14));
    EXPECT_FALSE(font.primaryFile().empty());
    EXPECT_TRUE(font.covers(U'\u3042'));
    EXPECT_TRUE(font.covers(U'\u4FDD')); // 保
    EXPECT_GT(font.ascent(), 0);
    EXPECT_GE(font.lineHeight(), font.ascent());
    const int w = font.measure("\xE4\xBF\x9D\xE5\xAD\x98"); // 保存
    EXPECT_GE(w, 20);
    EXPECT_LE(w, 32);

    std::vector<uint32_t> pixels(64 * 20, 0xFFFFFFFFu);
    MenuCanvas canvas{pixels.data(), 64, 20};
    EXPECT_EQ(font.draw(canvas, 2, 15, "\xE4\xBF\x9D\xE5\xAD\x98", 0xFF000000u), w);
    int inked = 0;
    for (uint32_t p : pixels) inked += p != 0xFFFFFFFFu;
    EXPECT_GT(inked, 20);
    // Nothing is written outside the canvas, even far off its edges.
    font.draw(canvas, -30, 2, "\xE4\xBF\x9D", 0xFF000000u);
    font.draw(canvas, 60, 40, "\xE4\xBF\x9D", 0xFF000000u);
}

TEST(MenuFont, CanvasBlendAndFillClipToTheArea) {
    std::vector<uint32_t> pixels(4 * 3, 0xFF000000u);
    MenuCanvas c{pixels.data(), 4, 3};
    c.fill(-2, -2, 4, 4, 0xFF112233u); // covers (0,0)-(1,1)
    EXPECT_EQ(pixels[0], 0xFF112233u);
    EXPECT_EQ(pixels[5], 0xFF112233u);
    EXPECT_EQ(pixels[2], 0xFF000000u);
    c.blend(3, 2, 0xFFFFFFFFu, 255);
    EXPECT_EQ(pixels[11], 0xFFFFFFFFu);
    c.blend(2, 2, 0xFFFFFFFFu, 128);
    EXPECT_EQ(pixels[10], 0xFF808080u);
    c.blend(4, 0, 0xFFFFFFFFu, 255);
    c.blend(0, -1, 0xFFFFFFFFu, 255);
    EXPECT_EQ(pixels[3], 0xFF000000u);
}

} // namespace
} // namespace qarn
