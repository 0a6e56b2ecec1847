#include <gtest/gtest.h>

#include "platform/present_pacer.h"

namespace qarn {
namespace {

TEST(PresentPacer, PeriodFollowsTheRefreshRate) {
    PresentPacer p;
    p.setRefreshHz(60);
    EXPECT_EQ(p.periodUs(), 16666);
    p.setRefreshHz(144);
    EXPECT_EQ(p.periodUs(), 6944);
    p.setRefreshHz(0); // unknown
    EXPECT_EQ(p.periodUs(), 16666);
    p.setRefreshHz(-5);
    EXPECT_EQ(p.periodUs(), 16666);
}

TEST(PresentPacer, HonouredVerticalBlankIsNeverPaddedOut) {
    PresentPacer p;
    p.setRefreshHz(60);
    int64_t t = 1000000;
    for (int i = 0; i < 200; ++i) {
        t += 16666 + (i % 3) * 40 - 40; // a little jitter around the period
        EXPECT_EQ(p.afterPresent(t), 0);
    }
    EXPECT_FALSE(p.sleeping());
}

TEST(PresentPacer, IgnoredWaitSwitchesToSleepingOnARefreshGrid) {
    PresentPacer p;
    p.setRefreshHz(60);
    const int64_t period = p.periodUs();
    int64_t t = 5000000;
    int n = 0;
    while (!p.sleeping()) {
        t += 1000; // presents return at once
        const int64_t s = p.afterPresent(t);
        if (!p.sleeping()) EXPECT_EQ(s, 0);
        else t += s;
        ASSERT_LT(++n, 50);
    }
    EXPECT_EQ(n, PresentPacer::kFastPresentsToSwitch + 1);
    const int64_t grid = t;
    for (int i = 1; i <= 20; ++i) {
        t += 3000; // the frame's work
        const int64_t s = p.afterPresent(t);
        EXPECT_EQ(s, period - 3000);
        t += s;
        EXPECT_EQ(t, grid + i * period);
    }
    // A late frame waits for the next grid point, not a whole period.
    t += period + 5000;
    const int64_t s = p.afterPresent(t);
    EXPECT_EQ(s, period - 5000);
    EXPECT_EQ((t + s - grid) % period, 0);
}

// A skipped present sleeps to the next vertical blank counted from the last
// present that waited for one, or to the next point of the software grid.
TEST(PresentPacer, WithoutAPresentTheRefreshPaceIsKept) {
    PresentPacer p;
    p.setRefreshHz(60);
    const int64_t period = p.periodUs();
    EXPECT_EQ(p.withoutPresent(123), period) << "no present yet";
    int64_t t = 1000000;
    p.afterPresent(t);
    const struct {
        int64_t work, sleep;
    } skips[] = {{3000, period - 3000}, {2000, period - 2000}, {5 * period + 100, period - 100}};
    for (const auto& k : skips) {
        t += k.work;
        const int64_t s = p.withoutPresent(t);
        EXPECT_EQ(s, k.sleep) << k.work;
        t += s;
        EXPECT_EQ((t - 1000000) % period, 0);
    }
    EXPECT_FALSE(p.sleeping()) << "skipped presents are not counted as fast ones";
    PresentPacer soft;
    soft.setRefreshHz(60);
    int64_t u = 0;
    while (!soft.sleeping()) {
        u += 1000; // presents return at once
        u += soft.afterPresent(u);
    }
    const int64_t grid = u;
    u += 4000;
    u += soft.withoutPresent(u);
    EXPECT_EQ(u, grid + period);
}

TEST(PresentPacer, OneSlowPresentRestartsTheCount) {
    PresentPacer p;
    p.setRefreshHz(60);
    int64_t t = 0;
    for (int round = 0; round < 10; ++round) {
        for (int i = 0; i < PresentPacer::kFastPresentsToSwitch - 1; ++i) p.afterPresent(t += 500);
        p.afterPresent(t += 20000); // a real wait
    }
    EXPECT_FALSE(p.sleeping());
}

} // namespace
} // namespace qarn
