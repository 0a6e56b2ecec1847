/*
 * Drives main loop pacing, modal frames and the timed wait on a virtual clock. A pacing test
 * builds an engine for a display rate, calls choosePacingMode, then runs mainLoopPass with a step
 * that advances the clock in place of real work. Lag, sleeps, presents and counters are read back
 * afterwards, so the results do not depend on the speed of the machine.
 */
#include <gtest/gtest.h>

#include "shell/frame_loop.h"
#include "support/test_engine.h"

namespace qarn {
namespace {

using test::TestEngine;

TEST(Pacing, ModeFollowsTheRefreshTable) {
    const struct {
        int hz;
        PacingMode mode;
        int refreshHz;
    } cases[] = {
        {240, PacingMode::Double, 240}, {144, PacingMode::Double, 144}, {120, PacingMode::Double, 120},
        {119, PacingMode::HighRate, 119}, {75, PacingMode::HighRate, 75}, {61, PacingMode::HighRate, 61},
        {60, PacingMode::Sixty, 60},      {59, PacingMode::Sixty, 59},    {58, PacingMode::Thirty, 58},
        {30, PacingMode::Thirty, 30},     {29, PacingMode::Thirty, 29},   {28, PacingMode::Cinema, 28},
        {24, PacingMode::Cinema, 24},     {23, PacingMode::Slow, 23},     {20, PacingMode::Slow, 20},
        {15, PacingMode::Slow, 20},       {0, PacingMode::Slow, 20},
    };
    // The rows sit on both sides of the mode limits: 119 and 120 part HighRate from Double, 58 and
    // 59 part Thirty from Sixty. Rates of 15 and 0 are paced as 20 Hz, so msPerRefresh is 1000 /
    // 20 = 50 even when 0 is reported.
    for (const auto& c : cases) {
        TestEngine t(c.hz);
        choosePacingMode(*t);
        EXPECT_EQ(t->shell.pacingMode, c.mode) << c.hz << " Hz";
        EXPECT_EQ(t->shell.refreshHz, c.refreshHz) << c.hz << " Hz";
        EXPECT_EQ(t->shell.msPerRefresh, 1000 / c.refreshHz);
        EXPECT_EQ(t->vars.s[16], c.hz) << "S16 keeps the reported rate";
    }
}

// Counts logical frames per pass over several passes.
std::vector<int> stepsPerPass(int hz, int passes) {
    // One engine serves all the passes, so frameCounter runs on between them; the 24 Hz pattern of
    // 2, 2, 2, 3 depends on that.
    TestEngine t(hz);
    choosePacingMode(*t);
    std::vector<int> counts;
    for (int p = 0; p < passes; ++p) {
        int n = 0;
        mainLoopPass(*t, [&] {
            ++n;
            t.platform.advanceClockUs(2000);
        });
        counts.push_back(n);
    }
    return counts;
}

TEST(Pacing, LogicalFramesPerPass) {
    EXPECT_EQ(stepsPerPass(60, 4), (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(stepsPerPass(75, 2), (std::vector<int>{1, 1}));
    EXPECT_EQ(stepsPerPass(30, 4), (std::vector<int>{2, 2, 2, 2}));
    // 24 Hz: a third frame when frameCounter mod 4 = 3.
    EXPECT_EQ(stepsPerPass(24, 8), (std::vector<int>{2, 2, 2, 3, 2, 2, 2, 3}));
    EXPECT_EQ(stepsPerPass(0, 3), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(stepsPerPass(144, 2), (std::vector<int>{1, 1}));
}

struct LagCase {
    int hz;
    int stepMs;
    int lagFrames;
};

TEST(Pacing, LagFramesAfterASlowFrame) {
    // Lag is the elapsed ms / 16 in whole numbers. At 60 Hz, 40 ms gives 2, while 180 ms gives 11,
    // which is over the cap and becomes 0 rather than 10.
    const LagCase cases[] = {
        {60, 180, 0},   // over the cap of 10 before the present
        {60, 40, 2},
        {144, 180, 11}, // 0 from the first measurement, 11 after the present
        {144, 20, 2},   // 1 before the present, +1 after
        {144, 400, 0},  // 0 + 25 > 20
        {30, 40, 1},    // two frames of 20 ms: 40 / 16 - 1
    };
    for (const auto& c : cases) {
        TestEngine t(c.hz);
        choosePacingMode(*t);
        // At 30 Hz a pass calls the step twice, so each call advances half the time and the pass
        // still takes stepMs in all.
        mainLoopPass(*t, [&] { t.platform.advanceClockUs(int64_t(c.stepMs) * 1000 / (c.hz == 30 ? 2 : 1)); });
        EXPECT_EQ(t->shell.lagFrames, c.lagFrames) << c.hz << " Hz, " << c.stepMs << " ms";
    }
}

TEST(Pacing, ShortPassAtHighRateSleepsAsLongAgain) {
    // The elapsed time is cut to whole ms: 15500 us sleeps 15 ms, but 16500 us counts as a full 16
    // ms period and does not sleep. A pass of 1 ms or less does not sleep either.
    const struct {
        int stepUs;
        int sleep; // -1: no sleep
    } cases[] = {{7000, 7}, {1000, -1}, {500, -1}, {15500, 15}, {16500, -1}, {3000, 3}};
    for (const auto& c : cases) {
        TestEngine t(144);
        choosePacingMode(*t);
        mainLoopPass(*t, [&] { t.platform.advanceClockUs(c.stepUs); });
        if (c.sleep < 0) EXPECT_TRUE(t.platform.sleeps.empty()) << c.stepUs;
        else EXPECT_EQ(t.platform.sleeps, std::vector<int>{c.sleep}) << c.stepUs;
        EXPECT_EQ(t.platform.presentCount, 1);
    }
}

TEST(Pacing, SlowDisplaySleepsLikeHighRate) {
    TestEngine t(15);
    choosePacingMode(*t);
    mainLoopPass(*t, [&] { t.platform.advanceClockUs(7000); });
    EXPECT_EQ(t.platform.sleeps, std::vector<int>{7});
}

TEST(Pacing, CounterAndQuit) {
    TestEngine t(60);
    choosePacingMode(*t);
    EXPECT_TRUE(mainLoopPass(*t, [] {}));
    EXPECT_EQ(t->shell.frameCounter, 1);
    // A quit request does not cut the pass short: the counter still reaches 2, and the return
    // value alone tells the caller to stop.
    t->shell.quitRequested = 1;
    EXPECT_FALSE(mainLoopPass(*t, [] {}));
    EXPECT_EQ(t->shell.frameCounter, 2);
}

TEST(Pacing, HeadlessFrameLimitEndsTheLoop) {
    TestEngine t(60);
    choosePacingMode(*t);
    t->options.frames = 3;
    int steps = 0;
    // The third pass runs its step and presents before it returns false, so the empty loop body
    // loses no frame.
    while (mainLoopPass(*t, [&] { ++steps; })) {
    }
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(t.platform.presentCount, 3);
}

TEST(ModalFrames, LagIsZeroBelowOnePeriodAndCappedAtEight) {
    const struct {
        int elapsedMs;
        int lag;
    } cases[] = {{0, 0}, {15, 0}, {16, 1}, {100, 6}, {128, 8}, {144, 0}, {400, 0}};
    for (const auto& c : cases) {
        TestEngine t(60);
        // modalFlip measures from frameStartMs, so this is set before the clock moves. 128 / 16 =
        // 8 is still accepted, while 144 / 16 = 9 drops to 0 instead of staying at 8.
        t->shell.frameStartMs = t.platform.nowMs();
        t.platform.advanceClockUs(int64_t(c.elapsedMs) * 1000);
        EXPECT_EQ(modalFlip(*t), c.lag) << c.elapsedMs;
        EXPECT_EQ(t->shell.lagFrames, c.lag);
    }
}

TEST(ModalFrames, AWindowClosedDuringAModalLoopRequestsQuit) {
    struct ClosingPlatform : test::RecordingPlatform {
        int pump() override { return closed ? -1 : 0; }
        bool closed = false;
    } platform;
    // The engine refers to this same platform object, so a later change of closed reaches the next
    // pump. The platform is declared first and therefore outlives the engine.
    auto engine = std::make_unique<Engine>(platform);
    modalFrame(*engine);
    EXPECT_EQ(engine->shell.quitRequested, 0);
    EXPECT_EQ(platform.presentCount, 1);
    platform.closed = true;
    modalFrame(*engine);
    EXPECT_EQ(engine->shell.quitRequested, 1);
}

TEST(FrameStep, TimedWaitCountsDownAndBlocksTheMode) {
    TestEngine t(60);
    t->interp.sleepMs = 50;
    t->shell.lagFrames = 1;
    frameStep(*t);
    // One step takes (lagFrames + 1) * 16 ms off the wait: 50 - 32 = 18. The next step would reach
    // -14 and stops at 0.
    EXPECT_EQ(t->interp.sleepMs, 18);
    frameStep(*t);
    EXPECT_EQ(t->interp.sleepMs, 0);
}

} // namespace
} // namespace qarn
