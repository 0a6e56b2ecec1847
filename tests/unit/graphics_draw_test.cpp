// The drawing arithmetic and geometry of qarn::Graphics: blend parameter,
// brightness, blend modes, rule dissolves, stretching, rotation,
// quadrilaterals, boxes, clipping and bad handles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/graphics/graphics.h"

using namespace qarn;

namespace {

// Rows are packed with no padding, so the stride is the width. Nothing checks the range: x and y
// must lie inside the back buffer.
uint32_t px(const Graphics& g, int x, int y) { return g.backBuffer()[y * g.width() + x]; }

// A graphic of w x h pixels given row by row (BGRA words).
int graphicOf(Graphics& g, int w, int h, const std::vector<uint32_t>& pixels, bool alpha = true) {
    int img = g.makeImage(w, h, alpha);
    // The vector must not hold more than w * h pixels, as the copy runs to its end without looking
    // at the image size.
    std::copy(pixels.begin(), pixels.end(), reinterpret_cast<uint32_t*>(g.imagePixels(img)));
    int gr = g.makeGraphicFromImage(img);
    // The graphic has its own pixels by now, so the temporary image can go.
    g.deleteImage(img);
    return gr;
}

int solid(Graphics& g, int w, int h, uint32_t colour, bool alpha = true) {
    return graphicOf(g, w, h, std::vector<uint32_t>(w * h, colour), alpha);
}

// Leaves the blend mode at None. A test that wants another mode has to set it after this call, and
// the fill goes to whatever draw target is current.
void fillBack(Graphics& g, uint32_t colour) {
    int s = solid(g, g.width(), g.height(), colour, false);
    g.setBlendMode(BlendMode::None, 255);
    g.draw(0, 0, s, false);
    g.deleteGraphic(s);
}

} // namespace

TEST(GraphicsDraw, BlendParameterAtEdgesAndMiddle) {
    struct Case { int param; uint32_t expect; } cases[] = {
        {0, 0xFF646464u},   // nothing drawn: 100
        {128, 0xFF969696u}, // div255(200*128 + 100*127) = 150
        {255, 0xFFC8C8C8u}, // the source: 200
        {-5, 0xFF646464u},  // clamped to 0
        {999, 0xFFC8C8C8u}, // clamped to 255
    };
    for (const Case& c : cases) {
        // Each case gets a new surface, so one blend result never becomes the background of the
        // next.
        Graphics g(4, 4);
        fillBack(g, 0xFF646464u);
        int gr = solid(g, 2, 2, 0xFFC8C8C8u);
        g.setBlendMode(BlendMode::Alpha, c.param);
        ASSERT_EQ(0, g.draw(1, 1, gr, true));
        EXPECT_EQ(c.expect, px(g, 1, 1)) << c.param;
        // The 2 x 2 picture covers (1, 1) to (2, 2), so these two corners must keep the
        // background.
        EXPECT_EQ(0xFF646464u, px(g, 0, 0));
        EXPECT_EQ(0xFF646464u, px(g, 3, 3));
    }
}

TEST(GraphicsDraw, SourceAlphaOnlyWithTransparency) {
    Graphics g(2, 1);
    fillBack(g, 0xFF000000u);
    // Blue 255 at alpha 51 (a fifth).
    int gr = solid(g, 1, 1, 0x330000FFu);
    g.setBlendMode(BlendMode::Alpha, 255);
    g.draw(0, 0, gr, true);
    g.draw(1, 0, gr, false);
    // The colour is not premultiplied: 255 * 51 / 255 = 51 = 0x33 is added to black.
    EXPECT_EQ(0xFF000033u, px(g, 0, 0));
    EXPECT_EQ(0xFF0000FFu, px(g, 1, 0)); // opaque
    // A graphic without alpha is drawn opaque even with transparency.
    int noAlpha = solid(g, 1, 1, 0x000000FFu, false);
    fillBack(g, 0xFF000000u);
    g.draw(0, 0, noAlpha, true);
    EXPECT_EQ(0xFF0000FFu, px(g, 0, 0));
}

TEST(GraphicsDraw, BrightnessMultipliesEachChannel) {
    Graphics g(1, 1);
    int gr = solid(g, 1, 1, 0xFFC8C8C8u); // 200, 200, 200
    // The arguments are in the order red, green, blue, which is also the order of the bytes below
    // alpha in the pixel word.
    g.setDrawBright(255, 128, 0);         // r, g, b
    g.draw(0, 0, gr, true);
    // red 200, green div255(200*128) = 100, blue 0
    EXPECT_EQ(0xFFC86400u, px(g, 0, 0));
    g.setDrawBright(300, -4, 255); // clamped to 255, 0, 255
    g.draw(0, 0, gr, true);
    EXPECT_EQ(0xFFC800C8u, px(g, 0, 0));
}

TEST(GraphicsDraw, AddAndSubSaturate) {
    Graphics g(1, 1);
    fillBack(g, 0xFF80F010u);
    int gr = solid(g, 1, 1, 0xFF402040u);
    g.setBlendMode(BlendMode::Add, 255);
    g.draw(0, 0, gr, true);
    // By channel: 0x80 + 0x40 = 0xC0, 0xF0 + 0x20 passes 255 and stops at 0xFF, 0x10 + 0x40 =
    // 0x50. Alpha stays 0xFF.
    EXPECT_EQ(0xFFC0FF50u, px(g, 0, 0));
    g.setBlendMode(BlendMode::Sub, 255);
    g.draw(0, 0, gr, true);
    g.draw(0, 0, gr, true);
    EXPECT_EQ(0xFF40BF00u, px(g, 0, 0)); // 0xC0-0x80, 0xFF-0x40, 0x50-0x80 -> 0
}

namespace {
// A 256 x 1 rule with rule value x at column x, and a white picture.
struct RuleScene {
    Graphics g{256, 1};
    int rule = -1, white = -1;
    RuleScene() {
        int img = g.makeImage(256, 1, false);
        auto* p = reinterpret_cast<uint32_t*>(g.imagePixels(img));
        // The multiplication repeats x in blue, green and red, so column 128 becomes 0x808080.
        for (int x = 0; x < 256; ++x) p[x] = 0xFF000000u | (x * 0x010101u);
        rule = g.makeRuleGraphicFromImage(img);
        white = solid(g, 256, 1, 0xFFFFFFFFu);
    }
    std::vector<int> draw(int border, int range) {
        fillBack(g, 0xFF000000u);
        // Has to follow fillBack(), which leaves the blend mode at None.
        g.setBlendMode(BlendMode::Alpha, 255);
        EXPECT_EQ(0, g.drawRule(0, 0, white, true, rule, border, range));
        // White over black makes the grey level equal to the opacity that the rule gave the
        // column, so the vector maps rule value to opacity.
        std::vector<int> grey(256);
        for (int x = 0; x < 256; ++x) grey[x] = px(g, x, 0) & 0xFF;
        return grey;
    }
};
} // namespace

TEST(GraphicsDraw, RuleThresholdZeroShowsAllAndFullShowsNothing) {
    RuleScene s;
    // The end points must be exact for every softness: at border 0 even rule value 0 is fully
    // shown, and at 255 even rule value 255 is fully hidden. Otherwise a dissolve would begin or
    // finish with a jump.
    for (int range : {1, 64, 255}) {
        for (int v : s.draw(0, range)) ASSERT_EQ(255, v) << range;
        for (int v : s.draw(255, range)) ASSERT_EQ(0, v) << range;
    }
}

TEST(GraphicsDraw, RuleRangeOneIsAHardEdgeWhereLowValuesVanishFirst) {
    RuleScene s;
    auto grey = s.draw(128, 1);
    // A column is shown when its rule value is at least the border, so 127 is hidden and 128 is
    // shown.
    for (int x = 0; x < 256; ++x) EXPECT_EQ(x >= 128 ? 255 : 0, grey[x]) << x;
    // A soft range gives intermediate values rising with the rule value.
    auto soft = s.draw(128, 64);
    // Counts the partly transparent columns. A range of 64 should give a ramp of more than 40 of
    // them, while a hard edge gives none.
    int between = 0;
    for (int x = 1; x < 256; ++x) {
        EXPECT_LE(soft[x - 1], soft[x]);
        between += soft[x] > 0 && soft[x] < 255;
    }
    EXPECT_GT(between, 40);
    EXPECT_EQ(0, soft[0]);
    EXPECT_EQ(255, soft[255]);
}

TEST(GraphicsDraw, BadHandleFailsEveryDrawAndChangesNothing) {
    Graphics g(8, 8);
    fillBack(g, 0xFF123456u);
    int good = solid(g, 4, 4, 0xFFFFFFFFu);
    // A handle that was once valid. Nothing is created after the deletion, so its number cannot be
    // given to another graphic before the loop uses it.
    int gone = solid(g, 4, 4, 0xFFFFFFFFu);
    g.deleteGraphic(gone);
    const std::vector<uint32_t> before(g.backBuffer(), g.backBuffer() + 64);
    for (int bad : {-1, gone, 987654}) {
        EXPECT_EQ(-1, g.draw(0, 0, bad, true));
        EXPECT_EQ(-1, g.drawStretched(0, 0, 8, 8, bad, true));
        EXPECT_EQ(-1, g.drawRotated(4, 4, 1.0, 0.5, bad, true));
        EXPECT_EQ(-1, g.drawRotated(4, 4, 1, 1, 1.0, 0.5, bad, true));
        EXPECT_EQ(-1, g.drawQuad(0, 0, 8, 0, 8, 8, 0, 8, bad, true));
        EXPECT_EQ(-1, g.drawRect(0, 0, 0, 0, 2, 2, bad, true));
        EXPECT_EQ(-1, g.drawRectStretched(0, 0, 8, 8, 0, 0, 2, 2, bad, true));
        // A rule draw takes two handles, so each one is tried bad while the other is good.
        EXPECT_EQ(-1, g.drawRule(0, 0, bad, true, good, 10, 1));
        EXPECT_EQ(-1, g.drawRule(0, 0, good, true, bad, 10, 1));
        EXPECT_EQ(-1, g.setDrawTarget(bad));
    }
    EXPECT_EQ(before, std::vector<uint32_t>(g.backBuffer(), g.backBuffer() + 64));
}

TEST(GraphicsDraw, DrawsIntoAGraphicTargetStayInsideIt) {
    Graphics g(16, 16);
    fillBack(g, 0xFF000000u);
    // The target is smaller than the back buffer and every draw below overshoots it, so clipping
    // must follow the target's size. A pixel sent to the back buffer instead would show up as
    // white.
    int target = g.makeGraphic(5, 4, false);
    int big = solid(g, 20, 20, 0xFFFFFFFFu);
    ASSERT_EQ(0, g.setDrawTarget(target));
    g.setBilinear(true);
    g.draw(-3, -2, big, true);
    g.drawStretched(-30, -30, 40, 40, big, true);
    g.drawRotated(2.5, 2, 3.0, 0.7, big, true);
    g.drawQuad(-100, -50, 100, -40, 90, 60, -80, 50, big, true);
    // The same white graphic serves as picture and rule; with border 0 all of it is shown.
    g.drawRule(-1, -1, big, true, big, 0, 1);
    g.drawBox(-10, -10, 30, 30, 0xFFFFFF, true);
    g.setDrawTargetBackBuffer();
    for (int i = 0; i < 256; ++i) ASSERT_EQ(0xFF000000u, g.backBuffer()[i]);
    for (uint32_t p : g.graphicSurface(target)->pixels) EXPECT_EQ(0xFFFFFFFFu, p);
    // Wholly outside: nothing happens, success.
    EXPECT_EQ(0, g.draw(16, 0, big, true));
    EXPECT_EQ(0, g.draw(-20, 0, big, true));
    for (int i = 0; i < 256; ++i) ASSERT_EQ(0xFF000000u, g.backBuffer()[i]);
    // Deleting the target returns drawing to the back buffer.
    g.setDrawTarget(target);
    g.deleteGraphic(target);
    // -1 stands for the back buffer.
    EXPECT_EQ(-1, g.drawTarget());
}

TEST(GraphicsDraw, StretchedNearestAndMirrored) {
    Graphics g(4, 2);
    g.setBilinear(false);
    int gr = graphicOf(g, 2, 1, {0xFF0000FFu, 0xFF00FF00u});
    // Two source pixels over four columns: columns 0 and 1 take the first, 2 and 3 the second. The
    // right and bottom coordinates are exclusive.
    g.drawStretched(0, 0, 4, 2, gr, false);
    EXPECT_EQ(0xFF0000FFu, px(g, 0, 1));
    EXPECT_EQ(0xFF0000FFu, px(g, 1, 0));
    EXPECT_EQ(0xFF00FF00u, px(g, 2, 0));
    EXPECT_EQ(0xFF00FF00u, px(g, 3, 1));
    // A left coordinate greater than the right one flips the picture; the covered columns are
    // still 0 to 3.
    g.drawStretched(4, 0, 0, 2, gr, false); // mirrored
    EXPECT_EQ(0xFF00FF00u, px(g, 0, 0));
    EXPECT_EQ(0xFF0000FFu, px(g, 3, 0));
    // Bilinear at scale 1 reproduces the picture exactly.
    g.setBilinear(true);
    g.drawStretched(1, 0, 3, 1, gr, false);
    EXPECT_EQ(0xFF0000FFu, px(g, 1, 0));
    EXPECT_EQ(0xFF00FF00u, px(g, 2, 0));
}

TEST(GraphicsDraw, RotationAQuarterTurnMovesPixelsExactly) {
    Graphics g(4, 4);
    g.setBilinear(false);
    // 2 x 2 picture A B / C D, its centre placed at (2, 2), turned clockwise:
    // C A / D B.
    const uint32_t A = 0xFF0000AAu, B = 0xFF0000BBu, C = 0xFF0000CCu, D = 0xFF0000DDu;
    int gr = graphicOf(g, 2, 2, {A, B, C, D});
    // The angle is in radians, and a positive one turns clockwise on screen. (2, 2) is the corner
    // shared by the four middle pixels, so the picture covers columns and rows 1 and 2 exactly.
    g.drawRotated(2.0, 2.0, 1.0, std::acos(-1.0) / 2, gr, false);
    EXPECT_EQ(C, px(g, 1, 1));
    EXPECT_EQ(A, px(g, 2, 1));
    EXPECT_EQ(D, px(g, 1, 2));
    EXPECT_EQ(B, px(g, 2, 2));
    EXPECT_EQ(0xFF000000u, px(g, 0, 1));
    EXPECT_EQ(0xFF000000u, px(g, 3, 2));
    // Twice the size: each source pixel covers 2 x 2.
    g.clear();
    // At double size the picture is 4 x 4 around the same centre and fills the whole surface.
    g.drawRotated(2.0, 2.0, 2.0, 0.0, gr, false);
    EXPECT_EQ(A, px(g, 0, 0));
    EXPECT_EQ(A, px(g, 1, 1));
    EXPECT_EQ(D, px(g, 3, 3));
    // Scale 0 or not finite: nothing drawn, no failure.
    EXPECT_EQ(0, g.drawRotated(2, 2, 0.0, 0.0, gr, false));
    EXPECT_EQ(0, g.drawRotated(2, 2, 1.0, std::nan(""), gr, false));
}

TEST(GraphicsDraw, QuadOverTheRectangleEqualsAPlainDrawAndTheDiagonalOnce) {
    Graphics a(12, 10), b(12, 10);
    std::vector<uint32_t> pixels(7 * 5);
    // Blue is i, green 3i and red 5i. With i at most 34, red reaches 170, so no channel carries
    // into the next and every pixel is different.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x050301);
    int ga = graphicOf(a, 7, 5, pixels), gb = graphicOf(b, 7, 5, pixels);
    a.setBilinear(false);
    b.setBilinear(false);
    // The corners go clockwise from the top left. Right and bottom are exclusive, so 2 to 9 and 3
    // to 8 cover exactly 7 x 5 pixels and the result can be compared with a plain draw.
    a.drawQuad(2, 3, 9, 3, 9, 8, 2, 8, ga, false);
    b.draw(2, 3, gb, false);
    EXPECT_EQ(0, std::memcmp(a.backBuffer(), b.backBuffer(), 12 * 10 * 4));
    // Half-transparent white over black: every covered pixel is blended once.
    Graphics c(12, 10);
    int white = solid(c, 4, 4, 0xFFFFFFFFu);
    c.setBlendMode(BlendMode::Alpha, 128);
    // A slanted shape puts its inner diagonal across many pixels. Blended once, white at 128 gives
    // 0x80; a pixel blended twice would come out near 0xC0 and fail, as would a softened outline.
    c.drawQuad(1, 1, 11, 2, 10, 9, 0, 8, white, false);
    for (int i = 0; i < 120; ++i) {
        uint32_t p = c.backBuffer()[i];
        ASSERT_TRUE(p == 0xFF000000u || p == 0xFF808080u) << i << " " << std::hex << p;
    }
}

TEST(GraphicsDraw, SubRectanglePlainAndStretched) {
    Graphics g(4, 4);
    g.setBilinear(false);
    int gr = graphicOf(g, 2, 2, {1u | 0xFF000000u, 2u | 0xFF000000u, 3u | 0xFF000000u, 4u | 0xFF000000u});
    g.drawRect(0, 0, 1, 1, 5, 5, gr, false); // clipped to the one pixel (1, 1)
    EXPECT_EQ(0xFF000004u, px(g, 0, 0));
    EXPECT_EQ(0xFF000000u, px(g, 1, 0));
    // The first four numbers are the corners of the destination, the next four the source position
    // and size. So column 1, one wide and two high, is stretched over rows 2 and 3.
    g.drawRectStretched(0, 2, 4, 4, 1, 0, 1, 2, gr, false); // the right column
    EXPECT_EQ(0xFF000002u, px(g, 0, 2));
    EXPECT_EQ(0xFF000002u, px(g, 3, 2));
    EXPECT_EQ(0xFF000004u, px(g, 2, 3));
}

TEST(GraphicsDraw, BoxesFilledOutlinedAndBlended) {
    Graphics g(5, 5);
    // After ordering, the box runs from 1 to 4 with the far side exclusive, so the outline lies on
    // rows and columns 1 and 3.
    g.drawBox(4, 4, 1, 1, 0xFF0000, false); // corners put into order
    const char* expect[5] = {".....", ".RRR.", ".R.R.", ".RRR.", "....."};
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(expect[y][x] == 'R' ? 0xFFFF0000u : 0xFF000000u, px(g, x, y)) << x << "," << y;
    g.setBlendMode(BlendMode::Alpha, 128);
    g.drawBox(0, 0, 5, 5, 0xFFFFFF, true);
    EXPECT_EQ(0xFF808080u, px(g, 0, 0));
    // Half-transparent blending is still set here; clear() must ignore it and give opaque black.
    EXPECT_EQ(0, g.clear());
    EXPECT_EQ(0xFF000000u, px(g, 2, 2));
}

TEST(GraphicsDraw, DrawingAGraphicIntoItselfUsesItsOldPixels) {
    Graphics g(2, 1);
    int gr = graphicOf(g, 2, 1, {0xFF0000AAu, 0xFF0000BBu});
    g.setDrawTarget(gr);
    // Pixel 0 lands on pixel 1, while the old pixel 1 would land in column 2 and is clipped.
    g.draw(1, 0, gr, false);
    EXPECT_EQ(0xFF0000AAu, g.graphicSurface(gr)->pixels[1]);
    EXPECT_EQ(0xFF0000AAu, g.graphicSurface(gr)->pixels[0]);
}
