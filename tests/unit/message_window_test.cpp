// The message window in the frame loop: small scripts run by the real frame
// step, the window's items and state watched frame by frame (inline waits,
// the frame after an inline command, speed 255, the page tag, auto mode,
// skip mode at unread text, the backlog entry of CLS).
#include <gtest/gtest.h>

#include <algorithm>

#include "script/setting_values.h"
#include "script/system_values.h"
#include "shell/shell_state.h"
#include "support/script_world.h"

namespace qarn {
namespace {

// A script world holding one script and a fixed text grid. The reference m looks straight into the
// engine, so it shows the current state after every frames() call without being fetched again.
struct Window : test::ScriptWorld {
    const MessageWindowState& m = e.message;
    // Compiles and starts the lines, then sets the grid, so the values are in place before a test
    // runs its first frame. The checks are EXPECT because a fatal gtest assertion can't be used in
    // a constructor.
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
        // Returns the number of the frame that brought the text, from 1 up, or -1 if none came.
        // The callers' check for a result above 0 catches the failure.
        for (int f = 1; f <= 20; ++f) {
            frames(1);
            if (!m.layout.items.empty()) return f;
        }
        return -1;
    }
    // at() throws for a missing item instead of reading past the list.
    const TextItem& item(size_t i) const { return m.layout.items.at(i); }
};

TEST(MessageWindow, AWaitTagHoldsTheTextForItsFrames) {
    const struct {
        bool rightHeld;
        int frames;
    } cases[] = {{false, 10}, {true, 3}};
    // A wait of 160 at 16 a frame lasts 10 frames. With the button held it is cut to a quarter,
    // 40, which needs 3 frames because 40 / 16 isn't whole.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rightHeld);
        Window w({"あ[W 160]い"});
        // The right button is the game's own (G66 = 3) with no action chosen,
        // so its press opens nothing.
        w.e.vars.g[setting::RightClickAction] = 3;
        w.e.config.systemMenuOption = 3;
        // Held before the first frame, since the length of the wait is fixed when the text is laid
        // out.
        if (c.rightHeld) w.te.platform.setButtons(ButtonRight);
        ASSERT_GT(w.framesUntilText(), 0);
        ASSERT_EQ(w.m.layout.items.size(), 3u);
        EXPECT_EQ(w.item(0).countdown, 0); // speed 255: shown in the first frame
        int waited = 0;
        // The bound of 50 ends the loop if the countdown never reaches 0.
        while (w.item(1).countdown > 0 && waited < 50) {
            EXPECT_EQ(w.m.typing, DisplayAppearing);
            w.frames(1);
            ++waited;
        }
        EXPECT_EQ(waited, c.frames - 1); // the first frame already counted down
        // The wait is over, but the character behind it only starts in the next frame, so the
        // message isn't finished yet.
        EXPECT_EQ(w.m.typing, DisplayAppearing);
        w.frames(1);
        EXPECT_EQ(w.m.typing, DisplayFinished);
    }
}

TEST(MessageWindow, TextAfterAnInlineCommandStartsInTheNextFrame) {
    // At speed 254 a character adds (255 - 254) / 3 + 2 = 2 to the starting delay of 255 and loses
    // 254 / 4 + 8 = 71 a frame. It takes several frames to appear, which makes the hand-over
    // visible; at 255 it would be done in one.
    Window w({"あ[SE X]い"}, 254);
    ASSERT_GT(w.framesUntilText(), 0);
    ASSERT_EQ(w.m.layout.items.size(), 3u);
    const int32_t waiting = w.item(2).countdown;
    int ranAt = -1;
    for (int f = 0; f < 30 && ranAt < 0; ++f) {
        // Looks before stepping, so the loop stops in the very frame in which the command's
        // countdown reached 0.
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
    // The delay stays at 255 for all 15 characters and the step is 255 too, so one frame brings
    // each to 0.
    for (const TextItem& item : w.m.layout.items) EXPECT_EQ(item.countdown, 0);
    EXPECT_EQ(w.m.typing, DisplayFinished);
    EXPECT_EQ(w.e.game.waitKind, WaitPageClick);
}

TEST(MessageWindow, PageTagClearsTheShownTextWithoutEndingTheMessage) {
    Window w({"あい[P]う"});
    ASSERT_GT(w.framesUntilText(), 0);
    w.frames(3);
    // The items before the page tag stay in the list. Drawing starts at index 3, the character
    // after the tag, so the first three are no longer shown.
    EXPECT_EQ(w.m.firstDrawn, 3u);
    EXPECT_EQ(w.m.lines.size(), 1u);
    // A page tag isn't the end of the message, so no entry is recorded yet.
    EXPECT_TRUE(w.e.backlog.texts.empty());
    EXPECT_EQ(w.item(3).x, 0);
}

TEST(MessageWindow, AutoModeAdvancesAfterTheComputedTime) {
    // Forced auto level 1: five characters give (5 / 15 + 5) x 2 = 10 frames.
    Window w({"!S20 = 1", "あいうえお", "!V1 = 1"});
    ASSERT_GT(w.framesUntilText(), 0);
    EXPECT_EQ(w.m.autoMode, 1);
    // 5 / 15 is an integer division and gives 0, which leaves 5 x 2 = 10.
    EXPECT_EQ(w.m.autoCountdown, 10);
    w.frames(9);
    EXPECT_EQ(w.V(1), 0);
    EXPECT_EQ(w.e.game.waitKind, WaitPageClick);
    // The first of these frames uses up the countdown, and the script has run its next line by the
    // second.
    w.frames(2);
    EXPECT_EQ(w.V(1), 1);
    EXPECT_EQ(w.e.backlog.texts.size(), 1u);
}

TEST(MessageWindow, SkipModeStopsAtUnreadTextUnlessEverythingIsSkipped) {
    // No button is pressed, so V1 can become 1 only if skipping carries the script past both
    // texts. The same value is expected of skip: it is switched off where unread text stops it and
    // stays on otherwise.
    const struct {
        int rule;
        bool ctrl;
        int v1;
    } cases[] = {{0, false, 0}, {1, false, 0}, {2, false, 1}, {0, true, 1}};
    for (const auto& c : cases) {
        // Puts both inputs in one number: 20 is rule 2, 1 is rule 0 with Ctrl.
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
    // A click is one frame with the button down and then its release. The two frames after it let
    // the script reach its last line.
    w.te.platform.setButtons(ButtonLeft);
    w.frames(1);
    w.te.platform.setButtons(0);
    w.frames(2);
    EXPECT_EQ(w.V(1), 1);
    ASSERT_EQ(w.e.backlog.texts.size(), 1u);
    EXPECT_EQ(w.e.backlog.texts[0], test::sjis("「おはよう」"));
    // The voice given by @CV is recorded in upper case and the lower-case tag as written, while
    // the upper-case tag's v002 is left out.
    EXPECT_EQ(w.e.backlog.speakers[0], test::sjis("ミナト,V000,v001"));
    EXPECT_TRUE(w.m.layout.items.empty());
    EXPECT_EQ(w.m.nameState, NameShownUntilText);
}

TEST(MessageWindow, ClickAndVoiceWaitsHoldTheRestOfTheText) {
    // "=": the message pauses until a button press.
    Window w({"あ[=]い"});
    ASSERT_GT(w.framesUntilText(), 0);
    // However many frames pass, the pause doesn't run out by itself.
    w.frames(30);
    EXPECT_EQ(w.e.game.clickState, ClickAwaited);
    EXPECT_GT(w.item(1).countdown, 0);
    EXPECT_EQ(w.m.typing, DisplayAppearing);
    w.te.platform.setButtons(ButtonLeft);
    w.frames(1);
    w.te.platform.setButtons(0);
    w.frames(2);
    EXPECT_EQ(w.e.game.clickState, ClickNone);
    EXPECT_EQ(w.m.typing, DisplayFinished);
    EXPECT_EQ(w.e.game.waitKind, WaitPageClick); // the click did not end the page
    // "U" after a voice tag: the voice's first second (16 ms a frame).
    Window v({"[cv a][U]い"});
    // The items are the voice tag, the wait and the character, so index 1 is the wait.
    ASSERT_GT(v.framesUntilText(), 0);
    int frames = 0;
    while (v.item(1).countdown > 0 && frames < 200) {
        v.frames(1);
        ++frames;
    }
    // 1000 / 16 is 62 in integers, so 61 to 64 frames pass; the margin allows for where counting
    // starts.
    EXPECT_GE(frames, 1000 / 16 - 1);
    EXPECT_LE(frames, 1000 / 16 + 2);
}

TEST(MessageWindow, ReadTextTakesTheReadColourWhenTheSettingAsks) {
    // The read colour needs both: text already read and the setting on.
    const struct {
        bool read;
        int setting;
        uint32_t colour;
    } cases[] = {{false, 1, 0xFF102030}, {true, 0, 0xFF102030}, {true, 1, 0xFF405060}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.read * 10 + c.setting);
        Window w({"あ"});
        w.e.vars.s[sysval::TextColours] = int32_t(0xFF102030);
        w.e.vars.s[sysval::ReadTextColour] = int32_t(0xFF405060);
        w.e.vars.g[setting::ReadColour] = c.setting;
        // Sets every bit of the first four elements before any frame runs, so the message already
        // counts as read when its colour is picked.
        if (c.read) std::fill(w.e.vars.readFlags.begin(), w.e.vars.readFlags.begin() + 4, uint8_t(0xFF));
        ASSERT_GT(w.framesUntilText(), 0);
        EXPECT_EQ(w.item(0).colour, c.colour);
    }
}

TEST(MessageWindow, LinesLaidOutAtOnceStopAtTheLastLineAndRunNoCommand) {
    test::TestEngine t;
    Engine& e = *t;
    e.vars.s[sysval::CharacterPitch] = 20;
    e.vars.s[sysval::LinePitch] = 30;
    e.vars.s[sysval::LineColumns] = 10;
    e.vars.s[sysval::WindowLines] = 2;
    layoutLinesAtOnce(e, {test::sjis("あ[SE X]い"), test::sjis("[C 0f0]う"), test::sjis("え")}, 0xFF112233);
    const auto& items = e.message.layout.items;
    // The first line gives three items, the command among them, and the second gives one. The
    // third line doesn't fit into the two window lines and adds nothing.
    ASSERT_EQ(items.size(), 4u);
    for (const TextItem& item : items) EXPECT_EQ(item.countdown, 0);
    EXPECT_EQ(items[0].colour, 0xFF112233u);
    // Each digit of the tag's colour becomes the high half of a byte: 0f0 gives 00 F0 00.
    EXPECT_EQ(items[3].colour, 0xFF00F000u);
    EXPECT_EQ(e.message.typing, DisplayFinished);
    EXPECT_TRUE(e.message.lines.empty());
}

TEST(MessageWindowFade, OpensAndClosesOverItsFramesOrAtOnce) {
    const struct {
        bool open;
        int time;
        bool skip;
        int frames;
    } cases[] = {
        {true, 600, false, 10}, {true, 100, false, 0}, {true, 600, true, 0},
        {false, 600, false, 10}, {false, 119, false, 0}, {false, 600, true, 0},
    };
    // A time of 600 takes ten drawn frames, 60 for each. 100 and 119 are both shorter than two
    // such frames and finish at once, as does any time here while skipping.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.open << " " << c.time << " " << c.skip);
        test::TestEngine t;
        Engine& e = *t;
        e.vars.g[setting::WindowOpacity] = 200;
        e.vars.s[sysval::WindowSetting] = c.open ? 0 : 1;
        // Starts at the opposite end of the fade, so there is a full way to go.
        e.message.fadeValue = c.open ? 0 : 65535;
        e.message.skip = c.skip;
        if (c.open) openMessageWindow(e, c.time);
        else closeMessageWindow(e, c.time);
        // Closing clears the visible flag at once; opening sets it at the end.
        EXPECT_EQ(e.vars.s[sysval::WindowSetting], c.open && c.frames == 0 ? 1 : 0);
        int frames = 0;
        // Drawing is what moves the fade on, one step a call. The window counts as shown during
        // closing too, until the fade is over.
        while (messageWindowFadeRunning(e) && frames < 100) {
            drawMessageWindow(e);
            EXPECT_TRUE(e.message.shownThisFrame);
            ++frames;
        }
        EXPECT_EQ(frames, c.frames);
        // Ten steps of 65535 / 10 = 6553 make only 65530, so the last step has to land on the end
        // value itself.
        EXPECT_EQ(e.message.fadeValue, c.open ? 65535 : 0);
        EXPECT_EQ(e.vars.s[sysval::WindowSetting], c.open ? 1 : 0);
        drawMessageWindow(e);
        EXPECT_EQ(e.message.shownThisFrame, c.open);
        if (c.open) {
            // At the end the alpha is the full opacity. The shift used half-way would give 65535 *
            // 200 >> 16 = 199.
            EXPECT_EQ(e.message.windowAlpha, 200);
        }
    }
    // Half-way through an opening fade the window and the text are half shown.
    test::TestEngine t;
    Engine& e = *t;
    e.vars.g[setting::WindowOpacity] = 255;
    e.message.fadeValue = 0;
    openMessageWindow(e, 600);
    for (int i = 0; i < 5; ++i) drawMessageWindow(e);
    EXPECT_EQ(e.message.fadeValue, 5 * (65535 / 10));
    // Five steps make 5 * 6553 = 32765, and 32765 >> 8 is 127. The window's alpha also comes to
    // 127 with an opacity of 255.
    EXPECT_EQ(e.message.textAlpha, 5 * (65535 / 10) >> 8);
    EXPECT_EQ(e.message.windowAlpha, 5 * (65535 / 10) * 255 >> 16);
}

TEST(MessageWindowTypes, GeometryOfTheTypesAndTheFaceIndent) {
    test::TestEngine t;
    Engine& e = *t;
    e.config.normalWindow = {20, 30, 25, 3, 600, 120, 10, 350, 540, 100, 30, 8};
    e.config.fullWindow = {24, 36, 30, 10, 0, 0, 0, 0, 600, 400, 20, 40};
    e.config.namePlate = {0, 0, 12, -30, 0, 0, 0, 0};
    // Matches neither type selected below, so the first selection is a real change.
    e.vars.s[sysval::MessageWindowType] = -1;
    auto s = [&](int n) { return e.vars.s[size_t(n)]; };
    selectMessageWindowType(e, 0);
    EXPECT_EQ(s(sysval::MessageWindowType), 0);
    EXPECT_EQ(s(sysval::WindowX), 10);
    EXPECT_EQ(s(sysval::WindowY), 350);
    EXPECT_EQ(s(sysval::LineColumns), 25);
    EXPECT_EQ(s(sysval::NameY), -30);
    selectMessageWindowType(e, 1);
    EXPECT_EQ(s(sysval::WindowY), 0);
    EXPECT_EQ(s(sysval::CharacterPitch), 24);
    EXPECT_EQ(s(sysval::WindowLines), 10);
    EXPECT_EQ(s(sysval::TextY), 40);
    // CHG_TW: type 2 with its geometry, the pitches of type 0; the derived C and L.
    e.config.deriveColumnsLines = 1;
    changeMessageWindowType(e, "TW_X", {5, 300, 15, 10, 400, 130, 7, -20, 380, 100});
    EXPECT_EQ(s(sysval::MessageWindowType), 2);
    EXPECT_EQ(s(sysval::CharacterPitch), 20);
    EXPECT_EQ(s(sysval::WindowY), 300);
    EXPECT_EQ(s(sysval::ClickMarkY), 100);
    // 400 / 20 makes 20 characters, less one, so 19. The lines come from the height below the
    // text's top edge: (130 - 10) / 30 = 4.
    EXPECT_EQ(s(sysval::LineColumns), 400 / 20 - 1);
    EXPECT_EQ(s(sysval::WindowLines), (130 - 10) / 30);
    // A face of width 100 shortens the line when the configuration asks for it.
    setMessageFaceIndent(e, 100);
    // The face changes nothing yet, because the configuration doesn't ask for the indent.
    EXPECT_EQ(s(sysval::LineColumns), 19);
    e.config.faceTextIndent = 1;
    setMessageFaceIndent(e, 100);
    EXPECT_EQ(e.message.faceIndent, 100);
    // (400 - 100) / 20 - 1 = 14 columns, and the text drawn next starts 100 pixels in.
    EXPECT_EQ(s(sysval::LineColumns), (400 - 100) / 20 - 1);
    showMessageText(e, test::sjis("あ"), int32_t(0xFFFFFFFF));
    ASSERT_EQ(e.message.layout.items.size(), 1u);
    EXPECT_EQ(e.message.layout.items[0].x, 100);
    setMessageFaceIndent(e, 0);
    // The columns are worked out from the window's width again and not from the shortened line, so
    // removing the face brings back 19.
    EXPECT_EQ(s(sysval::LineColumns), 400 / 20 - 1);
    // A pitch of 0 from a bad saved game divides nothing by zero.
    e.vars.s[sysval::CharacterPitch] = 0;
    setMessageFaceIndent(e, 50);
    // The result, 349, is what a pitch of 1 would give.
    EXPECT_EQ(s(sysval::LineColumns), 400 - 50 - 1);
}

TEST(MessageWindow, AFinishedMessageIsCopiedOnceWithItsSpeakerWhenTheTextCopyIsOn) {
    // The setting serves as the expected number of copies as well: 0 when off, exactly 1 when on.
    for (int copyText : {0, 1}) {
        SCOPED_TRACE(copyText);
        Window w({">ミナト", "[cv v001]「お[C f84]は[W 100]よう」", "!V1 = 1"});
        w.e.players.copyText = copyText;
        ASSERT_GT(w.framesUntilText(), 0);
        EXPECT_EQ(w.e.players.copies, 0) << "not while it comes up";
        // The voice tag and the wait delay the end of the text, so the frames are counted until it
        // is finished, with 30 as the limit.
        for (int f = 0; f < 30 && w.m.typing != DisplayFinished; ++f) w.frames(1);
        ASSERT_EQ(w.m.typing, DisplayFinished);
        w.frames(5); // waiting for the click: no second copy
        EXPECT_EQ(w.e.players.copies, copyText);
        // The speaker stands on a line of its own, and the tags inside the text are left out.
        EXPECT_EQ(w.te.platform.clipboard(), copyText ? "ミナト\n「おはよう」" : "");
    }
}

TEST(MessageWindowNames, ShownHiddenAndKeptUntilTheNextText) {
    test::TestEngine t;
    Engine& e = *t;
    e.vars.s[sysval::CharacterPitch] = 20;
    showSpeakerName(e, test::sjis("ミナト"), int32_t(0xFFFFFFFF));
    EXPECT_EQ(e.message.nameState, NameShown);
    EXPECT_GE(e.message.namePicture.graphic, 0);
    endMessagePage(e);
    // Ending the page keeps the name on show but marks it to go with the next text, which the call
    // of showMessageText below brings about.
    EXPECT_EQ(e.message.nameState, NameShownUntilText);
    EXPECT_EQ(heldTextState(e), NameShownUntilText);
    showMessageText(e, test::sjis("あ"), int32_t(0xFFFFFFFF));
    EXPECT_EQ(e.message.nameState, NameHidden);
    // Hidden at CLS with S40 = 1.
    showSpeakerName(e, test::sjis("ミナト"), int32_t(0xFFFFFFFF));
    e.vars.s[sysval::ClearNameAtCls] = 1;
    endMessagePage(e);
    EXPECT_EQ(e.message.nameState, NameHidden);
    showSpeakerName(e, "", 0);
    // An empty name leaves no picture behind; -1 stands for none.
    EXPECT_EQ(e.message.namePicture.graphic, -1);
}

} // namespace
} // namespace qarn
