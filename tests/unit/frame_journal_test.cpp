// The frame journal: a frame drawn again as the one shown keeps the pixels;
// any change to what it draws, or a draw outside the journal, draws it.
#include <gtest/gtest.h>

#include <vector>

#include "platform/graphics/graphics.h"

namespace qarn {
namespace {

struct Journal : testing::Test {
    Graphics g{16, 8};
    int red = -1, blue = -1;
    void SetUp() override {
        g.setFrameJournal(true);
        red = g.makeGraphic(4, 4, false);
        blue = g.makeGraphic(4, 4, false);
        paint(red, 0xFF0000);
        paint(blue, 0x0000FF);
    }
    void paint(int graphic, uint32_t rgb) {
        g.setDrawTarget(graphic);
        g.drawBox(0, 0, 4, 4, rgb, true);
        g.setDrawTargetBackBuffer();
    }
    // A frame: clear, the graphic at x, a box.
    void frame(int graphic, int x) {
        g.setDrawTargetBackBuffer();
        g.setBlendMode(BlendMode::Alpha, 255);
        g.clear();
        g.draw(x, 2, graphic, false);
        g.drawBox(12, 0, 16, 2, 0x00FF00, true);
    }
    std::vector<uint32_t> pixels() {
        const uint32_t* p = g.backBuffer();
        return {p, p + 16 * 8};
    }
    // The same frame drawn by a graphics object without the journal.
    std::vector<uint32_t> direct(uint32_t rgb, int x) {
        Graphics d(16, 8);
        const int pic = d.makeGraphic(4, 4, false);
        d.setDrawTarget(pic);
        d.drawBox(0, 0, 4, 4, rgb, true);
        d.setDrawTargetBackBuffer();
        d.setBlendMode(BlendMode::Alpha, 255);
        d.clear();
        d.draw(x, 2, pic, false);
        d.drawBox(12, 0, 16, 2, 0x00FF00, true);
        const uint32_t* p = d.backBuffer();
        return {p, p + 16 * 8};
    }
};

TEST_F(Journal, KeepsAFrameOnlyWhileNothingItDrawsChanged) {
    // Each step: what changes before the frame, the frame, whether it is
    // kept, and the colour and place that must show.
    const struct {
        const char* what;
        int graphic;
        int x;
        bool repaint;
        bool kept;
        uint32_t rgb;
    } steps[] = {
        {"first frame", 0, 1, false, false, 0xFF0000},
        {"same frame", 0, 1, false, true, 0xFF0000},
        {"moved", 0, 2, false, false, 0xFF0000},
        {"same again", 0, 2, false, true, 0xFF0000},
        {"other graphic", 1, 2, false, false, 0x0000FF},
        {"its pixels changed", 1, 2, true, false, 0xFFFF00},
        {"same after the change", 1, 2, false, true, 0xFFFF00},
    };
    long kept = 0;
    for (const auto& s : steps) {
        const int graphic = s.graphic == 0 ? red : blue;
        if (s.repaint) paint(graphic, 0xFFFF00);
        frame(graphic, s.x);
        EXPECT_EQ(pixels(), direct(s.rgb, s.x)) << s.what;
        kept += s.kept;
        EXPECT_EQ(g.journalFramesKept(), kept) << s.what;
    }
}

TEST_F(Journal, ADrawOutsideTheJournalOrABadHandleIsNotLost) {
    frame(red, 1);
    EXPECT_EQ(pixels(), direct(0xFF0000, 1));
    // A draw after the present, without a clear, goes straight to the back
    // buffer; the same frame after it must be drawn again.
    g.drawBox(0, 0, 16, 8, 0x00FF00, true);
    EXPECT_EQ(g.backBuffer()[0] & 0xFFFFFF, 0x00FF00u);
    frame(red, 1);
    EXPECT_EQ(pixels(), direct(0xFF0000, 1));
    EXPECT_EQ(g.journalFramesKept(), 0);
    // A bad handle fails at once, as without the journal.
    g.clear();
    EXPECT_EQ(g.draw(0, 0, 12345, false), -1);
    // A graphic changed in the middle of a frame that already drew it: the
    // draw shows the old pixels, as it would have without the journal.
    g.draw(0, 0, red, false);
    paint(red, 0x0000FF);
    g.draw(8, 0, red, false);
    const std::vector<uint32_t> p = pixels();
    EXPECT_EQ(p[0] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(p[8] & 0xFFFFFF, 0x0000FFu);
    // A deleted graphic the frame drew was drawn before it went.
    g.clear();
    g.draw(0, 0, blue, false);
    g.deleteGraphic(blue);
    EXPECT_EQ(g.backBuffer()[0] & 0xFFFFFF, 0x0000FFu);
}

} // namespace
} // namespace qarn
