// The message window in the frame loop: small scripts run by the real frame
// step, the window's items and state watched frame by frame (inline waits,
// the frame after an inline command, speed 255, the page tag, auto mode,
// skip mode at unread text, the backlog entry of CLS).
#include <gtest/gtest.h>

#include "script/setting_values.h"
#include "script/system_values.h"
#include "shell/shell_state.h"
#include "support/script_world.h"

namespace qarn {
namespace {

struct Window : test::ScriptWorld {
    const MessageWindowState& m = e.message;
    explicit Window(const std::vector<std::string>& lines, int textSpeed = 255) {
        add("_start", lines);
        EXPECT_TRUE(compileErrors.empty());
        EXPECT_TRUE(start());
        e.vars.g[setting::TextSpeed] = textSpeed;
        e.vars.s[sysval::CharacterPitch] = 20;
        e.vars.s[sysval::LinePitch] = 30;
        e.vars.s[sysval::LineColumns] = 20;
        e.vars.s[sysval::WindowLines] = 4;
        e.vars.s[sysval::PlayKind] = 1;
        e.shell.screenWidth = 640;
        e.shell.screenHeight = 480;
    }
    // Frames until the message has items (at most 20).
    int framesUntilText() {
        for (int f = 1; f <= 20; ++f) {
            frames(1);
            if (!m.layout.items.empty()) return f;
        }
        return -1;
    }
    const TextItem& item(size_t i) const { return m.layout.items.at(i); }
};

TEST(MessageWindow, AWaitTagHoldsTheTextForItsFrames) {
    const struct {
        bool rightHeld;
        int frames;
    } cases[] = {{false, 10}, {true, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rightHeld);
        Window w({"あ[W 160]い"});
        if (c.rightHeld) w.te.platform.setButtons(ButtonRight);
        ASSERT_GT(w.framesUntilText(), 0);
        ASSERT_EQ(w.m.layout.items.size(), 3u);
        EXPECT_EQ(w.item(0).countdown, 0); // speed 255: shown in the first frame
        int waited = 0;
        while (w.item(1).countdown > 0 && waited < 50) {
            EXPECT_EQ(w.m.typing, DisplayAppearing);
            w.frames(1);
            ++waited;
        }
        EXPECT_EQ(waited, c.frames - 1); // the first frame already counted down
        EXPECT_EQ(w.m.typing, DisplayAppearing);
        w.frames(1);
        EXPECT_EQ(w.m.typing, DisplayFinished);
    }
}

TEST(MessageWindow, TextAfterAnInlineCommandStartsInTheNextFrame) {
    Window w({"あ[SE X]い"}, 254);
    ASSERT_GT(w.framesUntilText(), 0);
    ASSERT_EQ(w.m.layout.items.size(), 3u);
    const int32_t waiting = w.item(2).countdown;
    int ranAt = -1;
    for (int f = 0; f < 30 && ranAt < 0; ++f) {
        if (w.item(1).countdown == 0) ranAt = f;
        else w.frames(1);
    }
    ASSERT_GE(ranAt, 0);
    EXPECT_EQ(w.item(2).countdown, waiting); // not touched in the frame the command ran
    w.frames(1);
    EXPECT_LT(w.item(2).countdown, waiting);
}

TEST(MessageWindow, SpeedTwoHundredFiftyFiveShowsTheWholeMessageInTheFirstFrame) {
    Window w({"あいうえおかきくけこさしすせそ"});
    ASSERT_GT(w.framesUntilText(), 0);
    for (const TextItem& item : w.m.layout.items) EXPECT_EQ(item.countdown, 0);
    EXPECT_EQ(w.m.typing, DisplayFinished);
    EXPECT_EQ(w.e.game.waitKind, WaitPageClick);
}

TEST(MessageWindow, PageTagClearsTheShownTextWithoutEndingTheMessage) {
    Window w({"あい[P]う"});
    ASSERT_GT(w.framesUntilText(), 0);
    w.frames(3);
    EXPECT_EQ(w.m.firstDrawn, 3u);
    EXPECT_EQ(w.m.lines.size(), 1u);
    EXPECT_TRUE(w.e.backlog.texts.empty());
    EXPECT_EQ(w.item(3).x, 0);
}

TEST(MessageWindow, AutoModeAdvancesAfterTheComputedTime) {
    // Forced auto level 1: five characters give (5 / 15 + 5) x 2 = 10 frames.
    Window w({"!S20 = 1", "あいうえお", "!V1 = 1"});
    ASSERT_GT(w.framesUntilText(), 0);
    EXPECT_EQ(w.m.autoMode, 1);
    EXPECT_EQ(w.m.autoCountdown, 10);
    w.frames(9);
    EXPECT_EQ(w.V(1), 0);
    EXPECT_EQ(w.e.game.waitKind, WaitPageClick);
    w.frames(2);
    EXPECT_EQ(w.V(1), 1);
    EXPECT_EQ(w.e.backlog.texts.size(), 1u);
}

TEST(MessageWindow, SkipModeStopsAtUnreadTextUnlessEverythingIsSkipped) {
    const struct {
        int rule;
        bool ctrl;
        int v1;
    } cases[] = {{0, false, 0}, {1, false, 0}, {2, false, 1}, {0, true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule * 10 + c.ctrl);
        Window w({"あいう", "えお", "!V1 = 1"});
        w.e.vars.g[setting::SkipRule] = c.rule;
        w.e.message.skip = 1;
        w.e.message.secondSkip = 1;
        if (c.ctrl) w.te.platform.setKey(key::LeftCtrl, true);
        w.frames(10);
        EXPECT_EQ(w.V(1), c.v1);
        EXPECT_EQ(w.m.skip, c.v1);
    }
}

TEST(MessageWindow, ClsRecordsTheMessageWithItsSpeakerAndVoices) {
    Window w({"@CV v000", ">ミナト", "[cv v001]「おはよう」[CV v002]", "!V1 = 1"});
    ASSERT_GT(w.framesUntilText(), 0);
    EXPECT_EQ(w.m.nameState, NameShown);
    w.frames(2); // the two voice tags run, one a frame
    EXPECT_EQ(w.m.typing, DisplayFinished);
    w.te.platform.setButtons(ButtonLeft);
    w.frames(1);
    w.te.platform.setButtons(0);
    w.frames(2);
    EXPECT_EQ(w.V(1), 1);
    ASSERT_EQ(w.e.backlog.texts.size(), 1u);
    EXPECT_EQ(w.e.backlog.texts[0], test::sjis("「おはよう」"));
    EXPECT_EQ(w.e.backlog.speakers[0], test::sjis("ミナト,V000,v001"));
    EXPECT_TRUE(w.m.layout.items.empty());
    EXPECT_EQ(w.m.nameState, NameShownUntilText);
}

} // namespace
} // namespace qarn
