// Handles, software images, graphics made from them and screen captures.
#include <gtest/gtest.h>

#include "platform/graphics/graphics.h"

using namespace qarn;

// A stale handle must fail rather than reach a newer graphic, so numbers go on rising after single
// deletes and after deleting all.
TEST(GraphicsImages, HandlesAreNeverReusedAndDeleteAllInvalidatesEveryOne) {
    Graphics g(4, 4);
    int a = g.makeGraphic(2, 2, true), b = g.makeGraphic(2, 2, true);
    int i = g.makeImage(2, 2, true);
    ASSERT_NE(-1, a);
    ASSERT_NE(a, b);
    EXPECT_EQ(0, g.deleteGraphic(a));
    EXPECT_EQ(-1, g.deleteGraphic(a));
    // Made right after `a` was freed, which is when a reused slot would show up as the same
    // number.
    int c = g.makeGraphic(2, 2, true);
    EXPECT_NE(a, c);
    g.deleteAllGraphics();
    int w = 0, h = 0;
    for (int handle : {a, b, c}) EXPECT_EQ(-1, g.graphicSize(handle, w, h));
    EXPECT_EQ(0, g.imageSize(i, w, h)); // images are a separate space
    int d = g.makeGraphic(3, 1, false);
    EXPECT_TRUE(d != a && d != b && d != c);
    EXPECT_EQ(0, g.graphicSize(d, w, h));
    EXPECT_EQ(3, w);
    EXPECT_EQ(1, h);
    g.deleteAllImages();
    EXPECT_EQ(-1, g.imageSize(i, w, h));
    // Lookups on a dead handle report failure in their own type: null for the pixels, -1 for the
    // pitch and for the size call.
    EXPECT_EQ(nullptr, g.imagePixels(i));
    EXPECT_EQ(-1, g.imagePitch(-1));
}

TEST(GraphicsImages, InvalidSizesAreRefused) {
    Graphics g;
    // 16385 x 1 is refused for its long side although it is small in area. 16384 x 16384 would be
    // 268435456 pixels, 1 GiB at four bytes each.
    for (auto [w, h] : {std::pair{0, 1}, {1, 0}, {-3, 4}, {16385, 1}, {16384, 16384}}) {
        EXPECT_EQ(-1, g.makeImage(w, h, true));
        EXPECT_EQ(-1, g.makePaletteImage(w, h));
        EXPECT_EQ(-1, g.makeGraphic(w, h, true));
    }
    // A refused resize changes nothing, so the default width of 640 is still there.
    EXPECT_FALSE(g.resize(0, 10));
    EXPECT_EQ(640, g.width());
    EXPECT_TRUE(g.resize(16, 9));
    EXPECT_EQ(16, g.width());
    // Index 143 is the last pixel of 16 x 9, so the new buffer is opaque black to its end.
    EXPECT_EQ(0xFF000000u, g.backBuffer()[16 * 9 - 1]);
}

TEST(GraphicsImages, ThirtyTwoBitAndPaletteImages) {
    Graphics g(4, 4);
    int rgba = g.makeImage(3, 2, true), rgb = g.makeImage(3, 2, false), pal = g.makePaletteImage(3, 2);
    // The pitch counts bytes: 3 pixels of 4 bytes make 12, and 3 one-byte palette indices make 3.
    EXPECT_EQ(12, g.imagePitch(rgba));
    EXPECT_EQ(3, g.imagePitch(pal));
    ImageFormat f;
    g.imageFormat(rgb, f);
    EXPECT_EQ(ImageFormat::Bgra32NoAlpha, f);
    // Index 5 is the last of the 3 x 2 pixels. A new image without alpha starts opaque black, one
    // with alpha starts wholly transparent.
    EXPECT_EQ(0xFF000000u, reinterpret_cast<uint32_t*>(g.imagePixels(rgb))[5]);
    EXPECT_EQ(0u, reinterpret_cast<uint32_t*>(g.imagePixels(rgba))[5]);
    // The image has no alpha, so the 0x11 on top is replaced by 0xFF.
    g.fillImage(rgb, 0x11223344u);
    EXPECT_EQ(0xFF223344u, reinterpret_cast<uint32_t*>(g.imagePixels(rgb))[0]);
    // Palette: entries, fill by index, expansion when copied or made a graphic.
    EXPECT_EQ(0, g.setPaletteEntry(pal, 7, 0x80102030u));
    // Valid entries are 0 to 255, and a 32-bit image has no palette to set.
    EXPECT_EQ(-1, g.setPaletteEntry(pal, 256, 0));
    EXPECT_EQ(-1, g.setPaletteEntry(rgba, 0, 0));
    uint32_t entry = 0;
    g.paletteEntry(pal, 7, entry);
    EXPECT_EQ(0x80102030u, entry);
    g.fillImage(pal, 7);
    // Palette pixels are single bytes, so this sets pixel (1, 1) to index 0, whose unset entry
    // expands to 0.
    g.imagePixels(pal)[4] = 0;
    EXPECT_EQ(0, g.copyImageRect(pal, 0, 0, 3, 2, rgba, 0, 0));
    auto* p = reinterpret_cast<uint32_t*>(g.imagePixels(rgba));
    EXPECT_EQ(0x80102030u, p[0]);
    EXPECT_EQ(0u, p[4]);
    // Indices expand to colours but not the other way round, so copying 32-bit pixels into a
    // palette image fails.
    EXPECT_EQ(-1, g.copyImageRect(rgba, 0, 0, 3, 2, pal, 0, 0));
    int gr = g.makeGraphicFromImage(pal);
    EXPECT_EQ(0x80102030u, g.graphicSurface(gr)->pixels[0]);
}

TEST(GraphicsImages, CopyRectClipsAtBothImages) {
    Graphics g(4, 4);
    int src = g.makeImage(4, 4, true), dst = g.makeImage(3, 3, true);
    auto* s = reinterpret_cast<uint32_t*>(g.imagePixels(src));
    // Each source pixel holds its index plus one in the top byte, so a copied value tells where it
    // came from. None is zero, which lets the non-zero pixels be counted as copied.
    for (int i = 0; i < 16; ++i) s[i] = 0x01000000u * (i + 1);
    // An expectAt00 of 0 skips the check of pixel (0, 0). In the second case source columns -1 to
    // 1 lose the first, so columns 0 and 1 land on target columns 1 and 2, and the same for rows:
    // 2 x 2 = 4 pixels.
    struct Case { int sx, sy, w, h, dx, dy; int expectAt00; int filled; } cases[] = {
        {0, 0, 4, 4, 0, 0, 1, 9},      // cut by the target
        {-1, -1, 3, 3, 0, 0, 0, 4},    // source starts outside: target (1,1) on
        {2, 2, 9, 9, -1, -1, 0, 1},    // target starts outside: only (0,0) <- (3,3)
        {0, 0, 4, 4, 5, 5, 0, 0},      // wholly outside
    };
    for (const Case& c : cases) {
        g.fillImage(dst, 0);
        // The call succeeds even when clipping leaves nothing to copy, as in the last case.
        ASSERT_EQ(0, g.copyImageRect(src, c.sx, c.sy, c.w, c.h, dst, c.dx, c.dy));
        auto* d = reinterpret_cast<uint32_t*>(g.imagePixels(dst));
        int filled = 0;
        for (int i = 0; i < 9; ++i) filled += d[i] != 0;
        EXPECT_EQ(c.filled, filled);
        if (c.expectAt00) {
            EXPECT_EQ(0x01000000u * c.expectAt00, d[0]);
        }
    }
    auto* d = reinterpret_cast<uint32_t*>(g.imagePixels(dst));
    g.copyImageRect(src, 2, 2, 9, 9, dst, -1, -1);
    // Source pixel (3, 3) has index 15, so it holds 16 in the top byte.
    EXPECT_EQ(0x10000000u, d[0]);
}

TEST(GraphicsImages, ScreenCapturesReadTheBackBufferOpaque) {
    Graphics g(4, 4);
    int img = g.makeImage(2, 2, true);
    g.fillImage(img, 0x00ABCDEFu); // alpha 0
    int gr = g.makeGraphicFromImage(img);
    g.draw(1, 1, gr, false); // opaque draw
    int cap = g.makeGraphic(3, 3, true);
    // The rectangle [1, 4) x [1, 4) fills the 3 x 3 graphic: pixels 0 and 4 are screen (1, 1) and
    // (2, 2), under the picture, and pixel 8 is screen (3, 3), still background.
    ASSERT_EQ(0, g.copyScreenToGraphic(1, 1, 4, 4, cap));
    const Surface* c = g.graphicSurface(cap);
    EXPECT_EQ(0xFFABCDEFu, c->pixels[0]);
    EXPECT_EQ(0xFFABCDEFu, c->pixels[4]);
    EXPECT_EQ(0xFF000000u, c->pixels[8]);
    // Corners in any order, clipped to the screen and the image.
    int shot = g.makeImage(8, 8, true);
    // The corners are sorted first, so image (0, 0) stands for screen (-2, -2) and screen (1, 1)
    // lands at image (3, 3). Parts outside the screen leave the image as it was.
    ASSERT_EQ(0, g.copyScreenToImage(5, 5, -2, -2, shot));
    auto* s = reinterpret_cast<uint32_t*>(g.imagePixels(shot));
    EXPECT_EQ(0u, s[0]);                 // (-2,-2) is outside the screen
    EXPECT_EQ(0xFFABCDEFu, s[3 * 8 + 3]); // screen (1, 1)
    EXPECT_EQ(-1, g.copyScreenToImage(0, 0, 1, 1, g.makePaletteImage(2, 2)));
    // A capture is drawn opaque.
    g.draw(0, 0, cap, true);
    EXPECT_EQ(0xFFABCDEFu, g.backBuffer()[0]);
}

// Each value is a weighted sum shifted right by 8. Grey 128 stays 128, pure red gives 77 * 255 >>
// 8 = 76 and pure blue 29 * 255 >> 8 = 28.
TEST(GraphicsImages, RuleGraphicsUseTheLuminance) {
    Graphics g(1, 1);
    int img = g.makeImage(3, 1, false);
    auto* p = reinterpret_cast<uint32_t*>(g.imagePixels(img));
    p[0] = 0xFF808080u;
    p[1] = 0xFFFF0000u;
    p[2] = 0xFF0000FFu;
    int rule = g.makeRuleGraphicFromImage(img);
    const auto& values = g.graphicSurface(rule)->rule;
    ASSERT_EQ(3u, values.size());
    EXPECT_EQ(128, values[0]);
    EXPECT_EQ((77 * 255) >> 8, values[1]);
    EXPECT_EQ((29 * 255) >> 8, values[2]);
}
