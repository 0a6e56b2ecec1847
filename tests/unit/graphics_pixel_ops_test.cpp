// The pixel-image copies and blends with their exact arithmetic.
#include <gtest/gtest.h>

#include "platform/graphics/graphics.h"
#include "platform/graphics/pixel_ops.h"

using namespace qarn;

namespace {
// Only for 32-bit images, since palette images hold one byte for each pixel. The tests index the
// result as y * width + x.
uint32_t* pix(Graphics& g, int image) { return reinterpret_cast<uint32_t*>(g.imagePixels(image)); }
int imageOf(Graphics& g, int w, int h, uint32_t fill, bool alpha = true) {
    int i = g.makeImage(w, h, alpha);
    g.fillImage(i, fill);
    return i;
}
} // namespace

TEST(GraphicsPixelOps, AlphaBlendFormula) {
    // target 100, source 200 in every colour channel, target alpha 0x40.
    struct Case { uint32_t alpha; uint32_t expect; } cases[] = {
        {0, 0x40646464u},   // transparent: unchanged
        {128, 0x40959595u}, // (127*100 + 200*128) >> 8 = 149
        {255, 0x40C7C7C7u}, // (0*100 + 200*255) >> 8 = 199
    };
    // The weights are 255 - alpha and alpha, but the shift divides by 256, so full alpha turns 200
    // into 199. Alpha 0 must skip the sum: 255 * 100 >> 8 would darken the target to 99.
    for (const Case& c : cases) {
        Graphics g(1, 1);
        // The single source pixel is placed at (1, 1), index 3 of the 2 x 2 target; index 0 shows
        // that nothing else is touched.
        int dst = imageOf(g, 2, 2, 0x40646464u), src = imageOf(g, 1, 1, (c.alpha << 24) | 0xC8C8C8u);
        ASSERT_EQ(0, blendImage(g, src, dst, 1, 1));
        EXPECT_EQ(c.expect, pix(g, dst)[3]) << c.alpha;
        EXPECT_EQ(0x40646464u, pix(g, dst)[0]);
    }
}

TEST(GraphicsPixelOps, BlendKeepsOrRaisesTargetAlphaAndClips) {
    Graphics g(1, 1);
    int dst = imageOf(g, 3, 3, 0x20000000u), src = imageOf(g, 2, 2, 0x80FFFFFFu);
    // The target alpha becomes the larger of 0x20 and 0x80, and each colour channel 255 * 128 >> 8
    // = 127.
    blendImage(g, src, dst, 2, -1, TargetAlpha::Max); // only (2, 0) is covered
    EXPECT_EQ(0x80000000u | 0x010101u * ((255 * 128) >> 8), pix(g, dst)[2]);
    for (int i : {0, 1, 3, 4, 5, 6, 7, 8}) EXPECT_EQ(0x20000000u, pix(g, dst)[i]) << i;
    // Source rectangle: the bottom-right pixel of a 2 x 2 picture at (0, 0).
    pix(g, src)[3] = 0xFF0000FFu;
    // The 5 x 5 rectangle is cut to the one source pixel at (1, 1). Blue becomes 255 * 255 >> 8 =
    // 254, and without TargetAlpha::Max the target keeps its alpha of 0x20.
    blendImageRect(g, src, 1, 1, 5, 5, dst, 0, 0);
    EXPECT_EQ(0x200000FEu, pix(g, dst)[0]);
    EXPECT_EQ(0x20000000u, pix(g, dst)[1]);
}

TEST(GraphicsPixelOps, MaskBlendWhereTheMaskIsSet) {
    Graphics g(1, 1);
    int dst = imageOf(g, 2, 1, 0x10101010u), src = imageOf(g, 2, 1, 0xF0F0F0F0u);
    int mask = g.makePaletteImage(2, 1);
    g.imagePixels(mask)[0] = 0;
    g.imagePixels(mask)[1] = 200;
    ASSERT_EQ(0, maskBlendImage(g, src, dst, mask));
    EXPECT_EQ(0x10101010u, pix(g, dst)[0]);
    // The mask value is the weight for all four channels, alpha too: (55 * 16 + 240 * 200) >> 8 =
    // 190.
    EXPECT_EQ(0x01010101u * (((55 * 0x10) + 0xF0 * 200) >> 8), pix(g, dst)[1]);
    // A 32-bit mask uses its first (blue) byte.
    int mask32 = imageOf(g, 2, 1, 0xFFFFFF00u);
    // The first mask pixel is full in every byte but blue and still blocks the copy; this one has
    // blue alone and gives 240 * 255 >> 8 = 239.
    pix(g, mask32)[1] = 0x000000FFu;
    g.fillImage(dst, 0x10101010u);
    maskBlendImage(g, src, dst, mask32);
    EXPECT_EQ(0x10101010u, pix(g, dst)[0]);
    EXPECT_EQ(0xEFEFEFEFu, pix(g, dst)[1]);
}

TEST(GraphicsPixelOps, FillAndOutlineSwapCornersAndClip) {
    Graphics g(1, 1);
    int img = imageOf(g, 4, 4, 0);
    ASSERT_EQ(0, fillImageRect(g, img, 9, 9, 2, 2, 0x11u));
    // Drawn after the fill, so it overwrites the fill at (2, 2). The end corner is exclusive,
    // which puts the right column at x = 2 and the bottom row at y = 2.
    ASSERT_EQ(0, outlineImageRect(g, img, 3, 3, -1, -1, 0x22u));
    // Outline of [-1, 3) x [-1, 3): its top row and left column are outside.
    const char* expect[4] = {"..2.", "..2.", "2221", "..11"};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            char c = expect[y][x];
            EXPECT_EQ(c == '.' ? 0u : c == '1' ? 0x11u : 0x22u, pix(g, img)[y * 4 + x]) << x << "," << y;
        }
}

TEST(GraphicsPixelOps, CopiesWithAndWithoutAlphaAndBlit) {
    Graphics g(1, 1);
    int src = imageOf(g, 2, 1, 0x12345678u);
    int noAlpha = copyImageWithoutAlpha(g, src), alpha = copyImageWithAlpha(g, src);
    EXPECT_EQ(0xFF345678u, pix(g, noAlpha)[1]);
    EXPECT_EQ(0x12345678u, pix(g, alpha)[1]);
    ImageFormat f;
    g.imageFormat(noAlpha, f);
    EXPECT_EQ(ImageFormat::Bgra32NoAlpha, f);
    int dst = imageOf(g, 3, 1, 0);
    // Only the first source pixel fits at x = 2 of a target 3 wide; the blit copies it with its
    // alpha unchanged.
    ASSERT_EQ(0, blitImage(g, src, dst, 2, 0));
    EXPECT_EQ(0u, pix(g, dst)[1]);
    EXPECT_EQ(0x12345678u, pix(g, dst)[2]);
}

// Palette images count as bad too, as source or as target. The closing loop checks that no refused
// call wrote to the valid image first.
TEST(GraphicsPixelOps, BadHandlesDoNothing) {
    Graphics g(1, 1);
    int img = imageOf(g, 2, 2, 0x55555555u), pal = g.makePaletteImage(2, 2);
    EXPECT_EQ(-1, copyImageWithAlpha(g, -1));
    EXPECT_EQ(-1, copyImageWithoutAlpha(g, 12345));
    EXPECT_EQ(-1, blitImage(g, -1, img, 0, 0));
    EXPECT_EQ(-1, blitImage(g, img, pal, 0, 0));
    EXPECT_EQ(-1, blendImage(g, img, -1, 0, 0));
    EXPECT_EQ(-1, blendImageRect(g, pal, 0, 0, 1, 1, img, 0, 0));
    EXPECT_EQ(-1, maskBlendImage(g, img, img, -1));
    EXPECT_EQ(-1, fillImageRect(g, -1, 0, 0, 1, 1, 0));
    EXPECT_EQ(-1, outlineImageRect(g, pal, 0, 0, 1, 1, 0));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(0x55555555u, pix(g, img)[i]);
}
