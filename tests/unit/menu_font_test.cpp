#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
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
}

TEST(MenuFont, DrawsOnlyInsideTheCanvas) {
    MenuFont font;
    ASSERT_TRUE(font.open(14));
    // The canvas lies inside a larger buffer whose guard rows before and
    // after it must stay untouched.
    constexpr int kW = 16, kH = 12, kGuard = 64;
    constexpr uint32_t kPaper = 0xFFFFFFFFu, kGuardValue = 0x12345678u;
    std::vector<uint32_t> buffer(kGuard + kW * kH + kGuard, kGuardValue);
    std::fill(buffer.begin() + kGuard, buffer.begin() + kGuard + kW * kH, kPaper);
    MenuCanvas canvas{buffer.data() + kGuard, kW, kH};
    auto inked = [&] {
        return std::count_if(buffer.begin() + kGuard, buffer.end() - kGuard, [](uint32_t p) { return p != kPaper; });
    };
    auto guardsIntact = [&] {
        return std::all_of(buffer.begin(), buffer.begin() + kGuard, [](uint32_t p) { return p == kGuardValue; }) &&
               std::all_of(buffer.end() - kGuard, buffer.end(), [](uint32_t p) { return p == kGuardValue; });
    };
    const char* kHo = "\xE4\xBF\x9D"; // 保, wider than the part left of the canvas
    // Far off every edge: nothing changes.
    for (auto [x, y] : {std::pair{-40, 6}, {60, 6}, {2, -30}, {2, 60}}) {
        font.draw(canvas, x, y, kHo, 0xFF000000u);
        EXPECT_EQ(inked(), 0) << x << "," << y;
    }
    EXPECT_TRUE(guardsIntact());
    // Across the edges the part inside is drawn and nothing beyond it: a
    // pixel past the left or right edge would land in the row before or
    // after, at the canvas's other side.
    auto inkedColumns = [&] {
        int lo = kW, hi = -1;
        for (int i = 0; i < kW * kH; ++i)
            if (canvas.pixels[i] != kPaper) lo = std::min(lo, i % kW), hi = std::max(hi, i % kW);
        return std::pair{lo, hi};
    };
    font.draw(canvas, -6, 8, kHo, 0xFF000000u); // across the left edge
    EXPECT_GT(inked(), 0);
    EXPECT_LT(inkedColumns().second, 10);
    std::fill(canvas.pixels, canvas.pixels + kW * kH, kPaper);
    font.draw(canvas, 10, 8, kHo, 0xFF000000u); // across the right edge
    EXPECT_GT(inked(), 0);
    EXPECT_GE(inkedColumns().first, 9);
    std::fill(canvas.pixels, canvas.pixels + kW * kH, kPaper);
    font.draw(canvas, 1, 3, kHo, 0xFF000000u);  // across the top
    font.draw(canvas, 1, 18, kHo, 0xFF000000u); // across the bottom
    EXPECT_GT(inked(), 0);
    EXPECT_TRUE(guardsIntact());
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
