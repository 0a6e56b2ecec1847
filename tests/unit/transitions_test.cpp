// Transitions and the shake: the arithmetic (frames per effect, strips,
// circles, masks, shake offsets) and the engine operations on a small
// headless engine whose back buffer stands for the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/random.h"
#include "presentation/image_store.h"
#include "presentation/transitions.h"
#include "script/setting_values.h"
#include "script/system_values.h"
#include "support/test_engine.h"

namespace qarn {
namespace {

// Frames an effect draws from its start until its last frame.
int framesOf(int effect, int32_t progress, int32_t total, int speed, int lag, int w = 1024, int h = 768) {
    // The counter starts at 1, so the frame that reports the end is itself counted. The cap keeps
    // an effect that never reports its end from hanging the test; the -1 returned then matches no
    // expected count.
    for (int frame = 1; frame < 10000; ++frame) {
        const TransitionAdvance a = advanceTransition(effect, progress, total, speed, lag, w, h);
        // The next call gets this value back. Without it each call would start again from the same
        // progress and the loop would run to its cap.
        progress = a.progress;
        if (a.last) return frame;
    }
    return -1;
}

// A lag of n makes an untimed effect take n + 1 steps in one frame: effect 3 falls by 4 a frame
// and needs 64 frames from 255, 32 with lag 1 and 16 with lag 3. A speed outside the table, such
// as 7, counts like speed 0.
TEST(TransitionArithmetic, EveryEffectEndsAfterItsFrames) {
    const struct {
        int effect, speed, lag;
        int32_t total;
        int frames;
    } cases[] = {
        {1, 0, 0, 0, 8},     {2, 0, 0, 0, 16},    {3, 0, 0, 0, 64},    {3, 0, 1, 0, 32},   {3, 0, 3, 0, 16},
        {5, 0, 0, 0, 16},    {6, 0, 0, 0, 32},    {7, 0, 0, 0, 64},    {8, 0, 0, 0, 16},   {9, 0, 0, 0, 32},
        {10, 0, 0, 0, 64},   {10, 0, 1, 0, 32},
        // Blinds at 1024: v = p, 3p, p/2, p/3, p/4 must pass 1024/32 + 32
        // (columns) or 1024/24 + 24 (rows).
        {11, 0, 0, 0, 65},   {11, 1, 0, 0, 22},   {11, 2, 0, 0, 130},  {11, 3, 0, 0, 195}, {11, 4, 0, 0, 260},
        {13, 0, 0, 0, 65},   {12, 0, 0, 0, 67},   {14, 1, 0, 0, 23},   {11, 0, 2, 0, 22},  {11, 7, 0, 0, 65},
        // Mask dissolves: 8, 16, 4, 2, 1 a step.
        {15, 0, 0, 0, 32},   {16, 1, 0, 0, 16},   {19, 2, 0, 0, 64},   {20, 3, 0, 0, 128}, {24, 4, 0, 0, 256},
        // Irises: radius 20p, 40p, 10p, 5p, 3p must pass 3 x 1024 / 5.
        {17, 0, 0, 0, 31},   {18, 1, 0, 0, 16},   {17, 2, 0, 0, 62},   {17, 3, 0, 0, 123}, {18, 4, 0, 0, 205},
        // Timed ones fall by 17 once a drawn frame, whatever the lag.
        {126, 0, 0, 300, 18}, {126, 0, 3, 300, 18}, {127, 0, 0, 100, 6}, {127, 0, 0, 1000, 59},
    };
    for (const auto& c : cases) {
        // Timed effects count down from their own total, the others from the start value of the
        // effect. With total 300, 17 frames leave 11 and the 18th ends it.
        const int32_t start = c.effect >= 126 ? c.total : transitionStartProgress(c.effect);
        EXPECT_EQ(framesOf(c.effect, start, c.total, c.speed, c.lag), c.frames)
            << "effect " << c.effect << " speed " << c.speed << " lag " << c.lag;
    }
}

// With progress and total both 0 even the timed effects 126 and 127 have nothing to draw. Being
// last and drawing are separate answers, so a caller has to look at both.
TEST(TransitionArithmetic, EffectsWithoutADrawingEndAtOnce) {
    for (int effect : {25, 60, 125, 126, 127, 200}) {
        const TransitionAdvance a = advanceTransition(effect, 0, 0, 0, 0, 640, 480);
        EXPECT_TRUE(a.last) << effect;
        EXPECT_FALSE(a.draws) << effect;
    }
    // The last frame of a fade is drawn at progress 0.
    const TransitionAdvance a = advanceTransition(1, 31, 0, 0, 0, 640, 480);
    // Effect 1 falls by 32 a frame, so from 31 it would pass below zero. The result is held at 0
    // and that frame still counts as drawn.
    EXPECT_TRUE(a.last && a.draws);
    EXPECT_EQ(a.progress, 0);
}

// The untimed cases have a border of 255 - p and an alpha of p. Of the timed ones, 126 scales the
// border by the total (150 of 300 gives 255 - 127 = 128) and passes p on as alpha, while 127
// scales the alpha (50 x 255 / 100 = 127) and takes the border as 255 - 50 = 205.
TEST(TransitionArithmetic, BordersAndAlphasFollowTheProgress) {
    const struct {
        int effect;
        int32_t p, total;
        int border, alpha;
    } cases[] = {
        {5, 255, 0, 0, 255}, {8, 127, 0, 128, 127}, {15, 0, 0, 255, 0},
        {126, 300, 300, 0, 300}, {126, 150, 300, 128, 150}, {126, 0, 300, 255, 0},
        {127, 50, 100, 205, 127}, {127, 100, 100, 155, 255},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(transitionBorder(c.effect, c.p, c.total), c.border) << c.effect << " at " << c.p;
        EXPECT_EQ(transitionAlpha(c.effect, c.p, c.total), c.alpha) << c.effect << " at " << c.p;
    }
}

// The extent is the strip less (v - index), with that difference held between 0 and the strip.
// Strip 9 at v = 10 has lost 1 of its 32 pixels, strip 12 has not begun, and strip 3 at v = 40 has
// lost 37 and so stands at 0.
TEST(TransitionArithmetic, BlindStripsShrinkFromTheFirstStrip) {
    const struct {
        int v, index, strip, extent;
    } cases[] = {
        {0, 0, 32, 32}, {10, 0, 32, 22}, {10, 9, 32, 31}, {10, 12, 32, 32}, {40, 3, 32, 0},
        {60, 19, 32, 0}, {1, 0, 24, 23}, {24, 0, 24, 0}, {24, 5, 24, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(blindStripExtent(c.v, c.index, c.strip), c.extent) << c.v << " " << c.index;
}

// Entry d is the half width of the row d pixels from the centre, so a radius r gives r + 1
// entries, radius 0 gives one, and a negative radius gives none.
TEST(TransitionArithmetic, MidpointCircleFollowsTheTrueCircle) {
    EXPECT_EQ(circleHalfWidths(0), (std::vector<int>{0}));
    EXPECT_EQ(circleHalfWidths(1), (std::vector<int>{1, 1}));
    EXPECT_EQ(circleHalfWidths(10), (std::vector<int>{10, 10, 10, 10, 9, 9, 8, 7, 6, 5, 3}));
    EXPECT_TRUE(circleHalfWidths(-1).empty());
    for (int r : {2, 7, 50, 199, 384, 614, 999}) {
        const std::vector<int> half = circleHalfWidths(r);
        ASSERT_EQ(half.size(), size_t(r) + 1);
        for (int d = 0; d <= r; ++d) {
            // The traced row d spans the circle between rows d - 1/2 and d.
            const double mid = d == 0 ? 0.0 : d - 0.5;
            // For r = 10 and row 10 this is sqrt(100 - 90.25), about 3.1, against the traced 3 in
            // the list above. Measuring at row 10 itself would give 0.
            const double exact = std::sqrt(double(r) * r - mid * mid);
            EXPECT_LE(std::abs(half[size_t(d)] - exact), 1.0) << "r " << r << " row " << d;
            // Row 0 has no row before it to compare with. From there on a half width may repeat
            // but not grow, or the disc would have notches in its outline.
            if (d > 0) {
                EXPECT_LE(half[size_t(d)], half[size_t(d) - 1]) << "r " << r << " row " << d;
            }
        }
    }
}

std::vector<uint8_t> mask(int type, int w, int h, uint32_t seed = 7) {
    // The buffer starts as 0xEE rather than 0, so a pixel the pattern fails to write shows up as
    // 238 and cannot pass for a cleared one.
    std::vector<uint8_t> m(size_t(w) * size_t(h), 0xEE);
    Random random(seed);
    fillMaskPattern(m.data(), w, h, type, random);
    return m;
}

// Type 0 at height 8 shows how the two sets of rows interleave: i = 2 fills rows 2 and 5 with 63,
// i = 6 fills rows 6 and 1 with 191. Since i takes even values, every row is written once. Type 1
// does the same with columns.
TEST(TransitionArithmetic, MaskPatternsHoldTheirValues) {
    const struct {
        int type, w, h;
        std::vector<std::pair<int, int>> at; // (x, y)
        std::vector<int> values;
    } cases[] = {
        // Rows from both edges: even rows i and H - i - 1 get i x 255 / H.
        {0, 4, 8, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {3, 4}, {3, 5}, {3, 6}, {3, 7}}, {0, 191, 63, 127, 127, 63, 191, 0}},
        {1, 8, 2, {{0, 0}, {1, 1}, {2, 0}, {7, 1}, {6, 0}}, {0, 191, 63, 0, 191}},
        // Diagonal 40-pixel blocks: n = (80 + 80) / 40 = 4.
        {8, 80, 80, {{0, 0}, {40, 0}, {0, 40}, {79, 79}}, {0, 63, 63, 127}},
        // Bands of W / 255 columns; a screen narrower than 255 bands one by one.
        {9, 510, 2, {{0, 0}, {1, 1}, {2, 0}, {509, 1}}, {0, 0, 1, 254}},
        {9, 100, 1, {{0, 0}, {1, 0}, {99, 0}}, {0, 2, 252}},
        // Types without a pattern leave the mask clear.
        {11, 4, 4, {{0, 0}, {3, 3}}, {0, 0}},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> m = mask(c.type, c.w, c.h);
        for (size_t i = 0; i < c.at.size(); ++i) {
            auto [x, y] = c.at[i];
            // The mask is stored row by row without padding, so the width of the case is also its
            // stride.
            EXPECT_EQ(m[size_t(y) * size_t(c.w) + size_t(x)], c.values[i]) << "type " << c.type << " at " << x << "," << y;
        }
    }
}

TEST(TransitionArithmetic, RandomMasksAreBlocksOfOneValue) {
    const struct {
        int type, blockW, blockH;
    } cases[] = {{2, 1, 1}, {3, 4, 4}, {4, 16, 16}, {5, 64, 64}, {6, 200, 1}, {7, 200, 1}};
    // Neither side is a multiple of 64, so the blocks of type 5 are cut off at the right and
    // bottom edges and have to hold one value there as well.
    const int w = 200, h = 130;
    for (const auto& c : cases) {
        const std::vector<uint8_t> m = mask(c.type, w, h);
        int distinct = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The top left pixel of the block that holds (x, y). For 16 x 16 blocks, x = 37
                // gives 37 / 16 x 16 = 32.
                const int bx = x / c.blockW * c.blockW, by = y / c.blockH * c.blockH;
                // Comparing each pixel with the corner of its block proves the whole block
                // uniform. The check is fatal, so one wrong pattern does not report thousands of
                // pixels.
                ASSERT_EQ(m[size_t(y) * w + x], m[size_t(by) * w + bx]) << "type " << c.type << " at " << x << "," << y;
                // Counts the blocks, taken at their corners, whose value differs from that of the
                // first block. A mask filled with one value would pass the check above but leaves
                // this at 0.
                if (x == bx && y == by && (x > 0 || y > 0) && m[size_t(y) * w + x] != m[0]) ++distinct;
            }
        EXPECT_GT(distinct, 0) << "type " << c.type << " has more than one value";
    }
    // The pattern may draw its randomness from the generator passed in and from nowhere else, or
    // two runs with one seed would differ.
    EXPECT_EQ(mask(2, w, h, 1), mask(2, w, h, 1)) << "the same seed, the same mask";
}

// An effect that generates no mask answers -1. Pattern 0 is a real pattern, so callers must
// compare with -1 and not test for zero.
TEST(TransitionArithmetic, MaskEffectsUseTheirPatterns) {
    const std::pair<int, int> uses[] = {{15, 0}, {16, 1}, {19, 2}, {20, 3}, {21, 5}, {22, 8}, {23, 9}, {24, 7},
                                        {17, -1}, {18, -1}, {5, -1}, {25, -1}};
    for (auto [effect, type] : uses) EXPECT_EQ(maskPatternOf(effect), type) << effect;
}

// With n steps left the swing is 10 x n / 8 in whole numbers: n = 7 gives 8, negated because 7 is
// odd, and n = 3 gives -3. Type 1 moves x and type 2 moves y.
TEST(Shake, HorizontalAndVerticalSwingsDecayOverTheirSteps) {
    // Amplitude 10, 8 steps of 3 frames: a x n / N, negated for odd n.
    const int expected[8] = {10, -8, 7, -6, 5, -3, 2, -1};
    for (int type : {1, 2}) {
        // The fields are the type, the amplitude, the number of steps and the steps still to go.
        // The last two start equal so that the first swing has the full amplitude.
        ShakeState s{type, 10, 8, 8};
        Random random;
        for (int frame = 0; frame < 24; ++frame) {
            const bool ended = stepShake(s, random);
            EXPECT_EQ(type == 1 ? s.x : s.y, expected[frame / 3]) << "frame " << frame;
            EXPECT_EQ(type == 1 ? s.y : s.x, 0);
            // The end is reported by the third frame of the last step, frame 23, and that frame
            // still carries the offset -1.
            EXPECT_EQ(ended, frame == 23) << "frame " << frame;
        }
        EXPECT_EQ(s.type, 0);
        // The offset left by the last frame goes back to 0 at the next call, so a caller must step
        // once more after the end to bring the picture to rest.
        stepShake(s, random);
        EXPECT_EQ(s.x, 0);
    }
}

TEST(Shake, RandomShakesStayWithinTheAmplitude) {
    ShakeState both{3, 6, 4, 4}, jitter{4, 6, 4, 4};
    Random random;
    for (int frame = 0; frame < 12; ++frame) {
        // The count is read before the step because the call may lower it, and the offsets belong
        // to the count before the call. The bound then runs 6, 4, 3, 1 over the four steps.
        const int n = both.count;
        stepShake(both, random);
        EXPECT_LE(std::abs(both.x), 6 * n / 4);
        EXPECT_LE(std::abs(both.y), 6 * n / 4);
        EXPECT_EQ(both.jitterX, 0);
        stepShake(jitter, random);
        // The jitter range is half open, from -6 up to but not including 6, and the bound checked
        // here does not shrink as the steps run out.
        EXPECT_GE(jitter.jitterX, -6);
        EXPECT_LT(jitter.jitterX, 6);
        EXPECT_GE(jitter.jitterY, -6);
        EXPECT_LT(jitter.jitterY, 6);
        EXPECT_EQ(jitter.x, 0) << "only the background moves";
        EXPECT_EQ(jitter.y, 0);
    }
}

// An engine with a 64 x 48 screen; the back buffer holds `old` as the
// picture presented last.
struct FxEngine {
    test::TestEngine t;
    // This refers into t, so it must stay declared after it: members are initialised in the order
    // of their declaration.
    Engine& e = *t;
    // The two opaque colours differ in all three low bytes, so swapped blend inputs or a wrong
    // weight change the pixel in each of them.
    static constexpr uint32_t kOld = 0xFF0000F0, kNew = 0xFFF08000;
    FxEngine() {
        e.shell.screenWidth = 64;
        e.shell.screenHeight = 48;
        // The shell's screen size and the back buffer are set separately. They have to agree,
        // because the pixel lookups below use 64 as the row length.
        e.graphics.resize(64, 48);
        // The old picture must be in the back buffer before a test calls updateScreen, which
        // captures it at the start of an effect.
        paint(kOld);
    }
    void paint(uint32_t c) {
        // Target and blend mode are set again on each call, since the transition drawn in the
        // frame before may have left others behind. A leftover alpha would mix the new scene with
        // the old.
        e.graphics.setDrawTargetBackBuffer();
        e.graphics.setBlendMode(BlendMode::Alpha, 255);
        e.graphics.drawBox(0, 0, 64, 48, c & 0xFFFFFF, true);
    }
    // One frame: the new scene, then the transition over it.
    uint32_t frame(int x = 10, int y = 10) {
        paint(kNew);
        // The order matters: the transition lays the captured old picture over the scene, so
        // painting afterwards would cover it.
        drawTransition(e);
        return e.graphics.backBuffer()[size_t(y) * 64 + size_t(x)];
    }
    // Counts whole frames until the effect number returns to 0. The cap turns a transition that
    // never ends into a failed comparison instead of a hang.
    int framesUntilEnd() {
        int n = 0;
        while (e.transition.effect != 0 && n < 10000) {
            frame();
            ++n;
        }
        return n;
    }
};

// The expected pixel for s laid over d with alpha a, each channel rounded to the nearest value.
// The shifts divide by 255: 240 x 127 + 128 = 30608, plus 30608 >> 8 = 119, shifted by 8 gives
// 120. The result is opaque.
uint32_t over(uint32_t s, uint32_t d, int a) {
    uint32_t out = 0xFF000000;
    for (int shift : {0, 8, 16}) {
        const int t = int(s >> shift & 0xFF) * a + int(d >> shift & 0xFF) * (255 - a) + 128;
        out |= uint32_t((t + (t >> 8)) >> 8) << shift;
    }
    return out;
}

// A mediaState of 2 marks a transition that a click may cut and 1 one that has to run out. S3
// outranks both skip mode and the setting. Effect 130 is stored as 127, with its duration kept
// apart in the total.
TEST(TransitionEngine, StartRulesPerEffectAndSetting) {
    const struct {
        int effect, s3, skip, g62;
        int32_t running, mediaState, yieldNow, extraSteps;
    } cases[] = {
        {-1, 0, 0, 0, 0, 0, 0, 0},  // nothing
        {0, 0, 0, 0, 0, 0, 0, 1},   // on in the same frame
        {4, 0, 0, 0, 0, 0, 1, 0},   // present first
        {1, 0, 0, 0, 1, 2, 1, 0},   // a fade a click may cut
        {1, 1, 0, 0, 1, 1, 1, 0},   // S3: never shortened, not cut
        {1, 0, 1, 0, 0, 0, 0, 0},   // skip mode: nothing
        {1, 0, 0, 1, 0, 0, 0, 0},   // effects skipped: nothing
        {1, 1, 1, 1, 1, 1, 1, 0},   // unless S3
        {130, 0, 0, 0, 127, 2, 1, 0}, // a cross-fade
    };
    for (const auto& c : cases) {
        // Each case gets its own engine, because a capture or a running effect left by the case
        // before would change the outcome.
        FxEngine fx;
        Engine& e = fx.e;
        e.vars.s[sysval::NoShortening] = c.s3;
        e.message.skip = c.skip;
        e.vars.g[setting::ShortenEffects] = c.g62;
        // Set beforehand so that the clearing by a start can be told from a value that was 0 all
        // along.
        e.vars.s[sysval::TransitionCut] = 1;
        updateScreen(e, c.effect);
        SCOPED_TRACE(testing::Message() << "effect " << c.effect << " S3 " << c.s3 << " skip " << c.skip << " G62 " << c.g62);
        EXPECT_EQ(e.transition.effect, c.running);
        EXPECT_EQ(e.game.mediaState, c.mediaState);
        EXPECT_EQ(e.game.yieldNow, c.yieldNow);
        EXPECT_EQ(e.game.extraSteps, c.extraSteps);
        // A capture exists exactly when a transition runs. One kept without an effect would have
        // no end of transition to release it.
        EXPECT_EQ(e.transition.capture >= 0, c.running != 0);
        EXPECT_EQ(e.vars.s[sysval::TransitionCut], c.running != 0 ? 0 : 1) << "S19 is cleared by a start";
    }
}

// The frame counts match those of the arithmetic tests, now reached through the engine. Effect 128
// carries a total of 100 and ends in 6 frames, 130 carries 300 and ends in 18; the untimed effects
// have a total of 0.
TEST(TransitionEngine, CrossFadesRunTheirFramesAndEndClean) {
    const struct {
        int effect, frames;
        int32_t total;
    } cases[] = {{128, 6, 100}, {130, 18, 300}, {3, 64, 0}, {1, 8, 0}, {21, 32, 0}};
    for (const auto& c : cases) {
        FxEngine fx;
        Engine& e = fx.e;
        e.vars.s[sysval::TransitionSpeed] = 0;
        updateScreen(e, c.effect);
        EXPECT_EQ(e.transition.total, c.total);
        EXPECT_EQ(fx.framesUntilEnd(), c.frames) << c.effect;
        EXPECT_EQ(e.game.mediaState, 0);
        EXPECT_EQ(e.transition.capture, -1);
        EXPECT_EQ(e.transition.maskGraphic, -1) << "the generated mask is released";
        // One frame after the end shows the new scene alone, so nothing of the old picture is
        // still being drawn.
        EXPECT_EQ(fx.frame(), FxEngine::kNew);
    }
}

// The untimed alphas are 255 less the steps taken: effect 2 falls by 16, so ten frames leave 95.
// The timed ones scale what is left: after three frames of 17, (100 - 51) x 255 / 100 = 124.
TEST(TransitionEngine, CaptureIsDrawnAtTheBlendOfItsProgress) {
    const struct {
        int effect, frames;
        int alpha; // of the capture in the last of those frames
    } cases[] = {
        {3, 1, 251}, {3, 32, 127}, {2, 10, 95}, {1, 7, 31}, {1, 8, 0},
        {128, 3, (100 - 51) * 255 / 100}, {130, 9, (300 - 153) * 255 / 300},
    };
    for (const auto& c : cases) {
        FxEngine fx;
        updateScreen(fx.e, c.effect);
        uint32_t pixel = 0;
        // Only the pixel of the last frame is kept, but the earlier frames must be drawn too,
        // since each one moves the progress on.
        for (int f = 0; f < c.frames; ++f) pixel = fx.frame();
        EXPECT_EQ(pixel, over(FxEngine::kOld, FxEngine::kNew, c.alpha)) << c.effect << " frame " << c.frames;
    }
}

TEST(TransitionEngine, MaskDissolveFollowsTheGeneratedMask) {
    // Effect 16: columns i and W - i - 1 hold i x 255 / W for even i.
    FxEngine fx;
    updateScreen(fx.e, 16);
    // Without a mask graphic the pixel checks below would say nothing about the dissolve, so the
    // test stops here.
    ASSERT_GE(fx.e.transition.maskGraphic, 0);
    for (int f = 0; f < 4; ++f) fx.frame();
    // p = 255 - 8 x 4 = 223: border 32, range 64.
    const int q = 32 * (255 + 64) / 255;
    for (int x : {0, 10, 20, 31, 32, 40, 63}) {
        // Odd columns are filled from the right edge: x = 63 belongs to i = 0 and x = 31 to i =
        // 32.
        const int i = x % 2 == 0 ? x : 63 - x;
        // The weight of the old picture. Column 0 has mask value 0 and gets (64 - 40) x 255 / 64 =
        // 95. Column 10 has 39 and gets 251. From column 20 on the result passes 255 and is
        // clamped, so the old picture still covers fully there.
        const int cover = std::clamp((i * 255 / 64 + 64 - q) * 255 / 64, 0, 255);
        EXPECT_EQ(fx.e.graphics.backBuffer()[size_t(5) * 64 + size_t(x)], over(FxEngine::kOld, FxEngine::kNew, cover))
            << "x " << x;
    }
}

TEST(TransitionEngine, FailedCaptureEndsFadesOneAndThreeAtOnce) {
    const struct {
        int effect, frames;
    } cases[] = {{1, 1}, {3, 1}, {2, 16}, {5, 16}, {11, 33}}; // blinds on a width of 0: v > 32
    for (const auto& c : cases) {
        FxEngine fx;
        Engine& e = fx.e;
        // Changed after the fixture is built, so the back buffer keeps its 64 x 48 pixels and
        // frames can still be drawn.
        e.shell.screenWidth = 0; // no graphic can be made for the capture
        updateScreen(e, c.effect);
        EXPECT_EQ(e.transition.capture, -1);
        // The effect starts even without a capture. It is the drawing that ends effects 1 and 3 in
        // their first frame, while the others run out their usual frames.
        EXPECT_EQ(e.transition.effect, c.effect);
        EXPECT_EQ(fx.framesUntilEnd(), c.frames) << c.effect;
        EXPECT_EQ(e.game.mediaState, 0);
    }
}

// No rule image has been loaded, yet the effect keeps its full length of 64 frames: it is still
// running after 63 and ends in the next. Timing therefore does not depend on the image.
TEST(TransitionEngine, RuleEffectWithoutRuleImageDrawsNothing) {
    FxEngine fx;
    updateScreen(fx.e, 7);
    for (int f = 0; f < 63; ++f) EXPECT_EQ(fx.frame(), FxEngine::kNew) << f;
    EXPECT_EQ(fx.e.transition.effect, 7);
    fx.frame();
    EXPECT_EQ(fx.e.transition.effect, 0);
}

TEST(TransitionEngine, OpenSystemMenuAndCutEndTheTransition) {
    FxEngine fx;
    Engine& e = fx.e;
    // At speed 2 this dissolve would take 64 frames, so an end in the second frame can come from
    // the menu alone. The value also shows that the speed is put back to 0.
    e.vars.s[sysval::TransitionSpeed] = 2;
    updateScreen(e, 15);
    fx.frame();
    e.game.systemMenuState = kSystemMenuOpen;
    EXPECT_EQ(fx.frame(), FxEngine::kNew);
    EXPECT_EQ(e.transition.effect, 0);
    EXPECT_EQ(e.game.mediaState, 0);
    EXPECT_EQ(e.vars.s[sysval::TransitionSpeed], 0);
    EXPECT_EQ(e.transition.maskImage, -1);
    // The player's cut: effect 0 releases the mask too.
    e.game.systemMenuState = 0;
    updateScreen(e, 19);
    ASSERT_GE(e.transition.maskImage, 0);
    setTransitionEffect(e, 0);
    // Effect and capture are dropped by separate calls. After both, no effect, mask image or
    // capture may remain.
    deleteCapturedPicture(e);
    EXPECT_EQ(e.transition.effect, 0);
    EXPECT_EQ(e.transition.maskImage, -1);
    EXPECT_EQ(e.transition.capture, -1);
}

TEST(TransitionEngine, RebuildRemakesTheMaskGraphics) {
    FxEngine fx;
    Engine& e = fx.e;
    makeTransitionMask(e, 9);
    const int before = e.transition.maskGraphic;
    ASSERT_GE(before, 0);
    rebuildAllGraphics(e, false);
    EXPECT_GE(e.transition.maskGraphic, 0);
    // A rebuild hands out a new handle, so a copy of the old one kept elsewhere no longer names
    // the mask. The handle has to be read again from the transition state.
    EXPECT_NE(e.transition.maskGraphic, before);
    EXPECT_NE(e.graphics.graphicSurface(e.transition.maskGraphic), nullptr);
    // A missing picture leaves no rule image.
    loadTransitionMask(e, "NOSUCH");
    EXPECT_EQ(e.transition.ruleGraphic, -1);
    EXPECT_EQ(e.transition.ruleName, "");
}

TEST(TransitionEngine, ShakeHoldsTheInterpreterUntilItEnds) {
    FxEngine fx;
    Engine& e = fx.e;
    // Type 1 with amplitude 10 and 8 steps of 3 frames each, hence the 24 calls expected below.
    startShake(e, 1, 10, 8);
    int frames = 0;
    while (e.game.mediaState != 0 && frames < 100) {
        // Asking for the offsets also moves the shake on by one frame, so a second call within a
        // frame would make it run twice as fast.
        shakeOffsets(e);
        ++frames;
    }
    EXPECT_EQ(frames, 24);
    EXPECT_EQ(shakeOffsets(e).x, 0);
}

TEST(TransitionEngine, WaitRunsFramesUntilTheTransitionEnds) {
    FxEngine fx;
    Engine& e = fx.e;
    updateScreen(e, 2);
    // The count is taken after the start, so the difference below covers the frames of the wait
    // alone.
    const int presented = fx.t.platform.presentCount;
    waitForTransition(e);
    EXPECT_EQ(e.transition.effect, 0);
    EXPECT_EQ(fx.t.platform.presentCount - presented, 16);
    waitForTransition(e);
    EXPECT_EQ(fx.t.platform.presentCount - presented, 16) << "nothing runs: no frame";
}

TEST(TransitionEngine, CapturedScreenImageHoldsTheGameArea) {
    FxEngine fx;
    Engine& e = fx.e;
    const int image = captureScreenImage(e);
    ASSERT_GE(image, 0);
    int w = 0, h = 0;
    e.graphics.imageSize(image, w, h);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);
    // Pixel 100 is column 36 of row 1, since a row holds 64 pixels. A picture stored with another
    // row length could still pass, as the screen has one colour.
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(e.graphics.imagePixels(image))[100], FxEngine::kOld);
    // The caller owns the captured image and has to delete it.
    e.graphics.deleteImage(image);
}

} // namespace
} // namespace qarn
