#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/window_geometry.h"

namespace qarn {
namespace {

TEST(WindowGeometry, PictureIsScaledCentredAndBelowTheStrip) {
    struct Case {
        int cw, ch, gw, gh, strip;
        PictureRect want;
        bool wholeMultiple = false;
    };
    const Case cases[] = {
        {640, 480, 640, 480, 0, {0, 0, 640, 480}},
        {640, 502, 640, 480, 22, {0, 22, 640, 480}},
        {960, 742, 640, 480, 22, {0, 22, 960, 720}},
        {800, 502, 640, 480, 22, {80, 22, 640, 480}},   // bars left and right
        {640, 600, 640, 480, 0, {0, 60, 640, 480}},     // bars above and below
        {800, 600, 1280, 720, 22, {0, 86, 800, 450}},
        {100, 10, 640, 480, 22, {50, 22, 0, 0}},        // no room below the strip
        // Whole multiples: the largest that fits, centred.
        {640, 480, 640, 480, 0, {0, 0, 640, 480}, true},
        {1000, 742, 640, 480, 22, {180, 142, 640, 480}, true}, // 1.5 times fits: shown once
        {1280, 982, 640, 480, 22, {0, 22, 1280, 960}, true},   // exactly twice
        {1920, 1080, 640, 480, 0, {320, 60, 1280, 960}, true}, // twice fits, three times does not
        {320, 262, 640, 480, 22, {0, 22, 320, 240}, true},     // smaller than the game: fitted
    };
    for (const Case& c : cases) {
        const PictureRect r = pictureRect(c.cw, c.ch, c.gw, c.gh, c.strip, c.wholeMultiple);
        EXPECT_EQ(r.x, c.want.x) << c.cw << "x" << c.ch;
        EXPECT_EQ(r.y, c.want.y) << c.cw << "x" << c.ch;
        EXPECT_EQ(r.width, c.want.width) << c.cw << "x" << c.ch;
        EXPECT_EQ(r.height, c.want.height) << c.cw << "x" << c.ch;
    }
}

TEST(WindowGeometry, PointerMapsThroughThePictureRectangle) {
    struct Case {
        PictureRect rect;
        int wx, wy, gx, gy;
    };
    const PictureRect plain{0, 22, 640, 480}, big{0, 22, 960, 720}, boxed{80, 22, 640, 480};
    const Case cases[] = {
        {plain, 0, 22, 0, 0},       {plain, 639, 501, 639, 479}, {plain, 640, 502, 640, 480},
        {plain, 5, 0, 5, -22},      {plain, 5, 21, 5, -1},       // on the strip: above the picture
        {big, 1, 22, 0, 0},         {big, 2, 23, 1, 0},          {big, 959, 741, 639, 479},
        {big, 0, 21, 0, -1},        {big, 0, 0, 0, -15},         // -22 / 1.5 rounds down
        {boxed, 79, 30, -1, 8},     {boxed, 720, 30, 640, 8},
    };
    for (const Case& c : cases) {
        int gx = 12345, gy = 12345;
        windowToGame(c.rect, 640, 480, c.wx, c.wy, gx, gy);
        EXPECT_EQ(gx, c.gx) << c.wx << "," << c.wy;
        EXPECT_EQ(gy, c.gy) << c.wx << "," << c.wy;
    }
    int gx = 0, gy = 0;
    windowToGame(PictureRect{50, 22, 0, 0}, 640, 480, 60, 30, gx, gy); // minimised
    EXPECT_EQ(gx, 10);
    EXPECT_EQ(gy, 8);
}

TEST(WindowGeometry, ClientSizeHoldsTheScaledPictureAndTheStrip) {
    struct Case {
        double scale;
        int strip;
        ClientSize want;
    };
    const Case cases[] = {
        {1.0, 22, {640, 502}},
        {1.5, 22, {960, 742}},
        {1.0, 0, {640, 480}},
        {0.5, 0, {320, 240}},
        {0.0, 22, {640, 502}},    // nonsense scales mean 1.0
        {-2.0, 0, {640, 480}},
        {std::numeric_limits<double>::quiet_NaN(), 0, {640, 480}},
        {1e-9, 22, {1, 23}},      // never below one pixel
    };
    for (const Case& c : cases) {
        const ClientSize s = clientSizeForScale(c.scale, 640, 480, c.strip);
        EXPECT_EQ(s.width, c.want.width) << c.scale;
        EXPECT_EQ(s.height, c.want.height) << c.scale;
    }
}

TEST(WindowGeometry, AppliedScaleReadsBackExactly) {
    for (double s : {0.8333333, 1.0, 1.37, 2.0, 0.61}) {
        const ClientSize c = clientSizeForScale(s, 800, 600, 22);
        EXPECT_EQ(windowScaleOf(c.width, c.height, 800, 600, 22, s), s);
    }
}

TEST(WindowGeometry, ResizedWindowReadsAsThePictureScale) {
    struct Case {
        int cw, ch, strip;
        double applied, want;
    };
    const Case cases[] = {
        {960, 742, 22, 1.0, 1.5},
        {960, 720, 0, 1.0, 1.5},
        {800, 502, 22, 1.0, 1.0},   // wider only: the picture stays at 1.0
        {320, 262, 22, 1.0, 0.5},
        {0, 0, 22, 1.25, 1.25},     // minimised: the applied scale
        {640, 20, 22, 1.25, 1.25},  // no room for the picture
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(windowScaleOf(c.cw, c.ch, 640, 480, c.strip, c.applied), c.want)
            << c.cw << "x" << c.ch;
}

TEST(WindowGeometry, GrownWindowIsKeptOnTheWorkArea) {
    struct Case {
        int pos, size, start, length, want;
    };
    const Case cases[] = {
        {100, 500, 0, 1280, 100},    // fits: stays
        {900, 500, 0, 1280, 780},    // past the right edge: moved back
        {-50, 500, 0, 1280, 0},      // past the left edge
        {200, 1500, 0, 1280, 0},     // larger than the area: at its start
        {1000, 500, 1280, 1920, 1280}, // a second display
        {30, 500, 0, 0, 30},         // no area known
    };
    for (const Case& c : cases)
        EXPECT_EQ(keepSpanInside(c.pos, c.size, c.start, c.length), c.want) << c.pos << "+" << c.size;
}

} // namespace
} // namespace qarn
