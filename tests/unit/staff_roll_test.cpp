// The staff roll on a headless engine: pacing, the lines' rise and fade,
// the backgrounds' cross-fade, the fast forward and the end.
#include <gtest/gtest.h>

#include <vector>

#include "presentation/composition.h"
#include "presentation/layers.h"
#include "presentation/staff_roll.h"
#include "resources/archives.h"
#include "resources/picture_codec.h"
#include "script/system_values.h"
#include "script/variables.h"
#include "support/game_fixture.h"
#include "support/test_engine.h"

namespace qarn {
namespace {

// An engine with a 640-pixel-wide screen and two one-colour backgrounds, ready for a roll. e
// refers into t and is declared after it, because members are initialised in order of declaration.
struct RollRoom {
    test::TempDir dir;
    test::TestEngine t;
    Engine& e = *t;
    explicit RollRoom(int height = 480) {
        std::vector<PackEntry> images;
        // Opaque red and opaque blue share no colour channel, so one pixel of the back buffer
        // tells which background is showing.
        for (auto [name, bgra] : {std::pair{"BACK1", 0xFFC80000u}, std::pair{"BACK2", 0xFF0000C8u}}) {
            std::vector<uint32_t> px(size_t(640) * size_t(height), bgra);
            auto bytes =
                encodePicture(640, height, std::span(reinterpret_cast<const uint8_t*>(px.data()), px.size() * 4), 0xC0);
            images.push_back({name, std::string(bytes->begin(), bytes->end()), 0, 0});
        }
        test::writeFile(dir / "qn_gra.qnd", test::archive(ArchiveFamily::Image, images));
        // The script archive has no entries: the tests drive the roll by direct calls.
        test::writeFile(dir / "qn_scr.qnd", test::archive(ArchiveFamily::Script, {}));
        e.folders.game.setRoot(dir.path());
        // EXPECT and not ASSERT, because gtest's fatal assertions cannot be used in a constructor.
        EXPECT_EQ(mountArchives(e.archives, e.folders.game, ""), 0);
        e.shell.screenWidth = 640;
        e.shell.screenHeight = height;
        e.graphics.resize(640, height);
        // At a pitch of 24 a half-width letter takes 12 pixels; the expected line positions below
        // are worked out from this.
        e.vars.s[sysval::CharacterPitch] = 24;
    }
    // Steps the roll and then draws it, so the back buffer matches the state the tests read.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            staffRollFrame(e);
            composeFrame(e);
        }
    }
    // The line added last; call it only after a line has been added.
    const RollLine& line() const { return e.roll.lines[size_t(e.roll.current)]; }
};

TEST(StaffRoll, AFiftyIntervalIsReadyEveryFourthFrame) {
    RollRoom r;
    startStaffRoll(r.e, 320, 50, 40);
    EXPECT_EQ(r.e.game.mode, ModeStaffRoll);
    EXPECT_EQ(r.e.vars.s[sysval::StaffRollMusic], 1);
    EXPECT_EQ(r.e.shell.rollRunsScript, 1);
    std::vector<int> readyAt;
    addRollLine(r.e, "A");
    for (int f = 1; f <= 12; ++f) {
        r.frames(1);
        // The flag shows that the roll is ready for another line. Adding an empty one at once
        // starts the next wait of four frames, which gives 4, 8 and 12.
        if (r.e.shell.rollRunsScript) {
            readyAt.push_back(f);
            addRollEmptyLine(r.e);
        }
    }
    EXPECT_EQ(readyAt, (std::vector<int>{4, 8, 12}));
}

TEST(StaffRoll, LinesStartAtSixHundredOnAnyScreenAndRiseAndFade) {
    for (int height : {480, 768}) {
        RollRoom r(height);
        startStaffRoll(r.e, 320, 50, 40);
        // One slot for each line height that fits on the screen plus ten: 22 at 480 and 29 at 768.
        EXPECT_EQ(r.e.roll.lines.size(), size_t(height / 40 + 10));
        addRollLine(r.e, "ABCD");
        EXPECT_EQ(r.line().y, kRollStartY);
        EXPECT_EQ(r.line().alpha, 1);
        // ABCD is 4 x 12 + 20 = 68 pixels wide, so centred on 320 it starts at 286.
        EXPECT_EQ(r.line().x, 320 - (4 * 24 / 2 + 20) / 2);
        r.frames(10);
        EXPECT_EQ(r.line().y, kRollStartY - 10);
        // The alpha starts at 1 and gains 2 a frame: 1 + 10 x 2 = 21. After 210 frames it would be
        // 421 and is held at 255.
        EXPECT_EQ(r.line().alpha, 21);
        r.frames(200);
        EXPECT_EQ(r.line().alpha, 255);
        r.frames(290); // y = 100: near the top the alpha is twice y
        EXPECT_EQ(r.line().y, 100);
        EXPECT_EQ(r.line().alpha, 200);
        r.frames(100);
        EXPECT_EQ(r.line().graphic, -1) << "released at the top";
        EXPECT_TRUE(r.line().text.empty());
    }
}

TEST(StaffRoll, ALineHeightOfZeroIsTakenAsForty) {
    RollRoom r;
    startStaffRoll(r.e, 320, 768, 0); // the low byte of 768
    EXPECT_EQ(r.e.roll.lineHeight, 40);
    // The number of lines comes from dividing by the line height, so a zero must be replaced
    // before that division.
    EXPECT_EQ(r.e.roll.lines.size(), size_t(480 / 40 + 10));
}

TEST(StaffRoll, ALongLineIsCentredAndOnlyItsVisiblePartIsKept) {
    RollRoom r;
    startStaffRoll(r.e, 320, 50, 40);
    addRollLine(r.e, std::string(200, 'W')); // 200 x 12 + 20 = 2420 pixels
    EXPECT_EQ(r.line().x, 320 - 1210);
    int w = 0, h = 0;
    ASSERT_EQ(r.e.graphics.imageSize(r.line().image, w, h), 0);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 44);
    // The line starts at 320 - 1210 = -890, so imageLeft is 890: the kept image begins at the left
    // edge of the screen and spans its 640 pixels.
    EXPECT_EQ(r.line().x + r.line().imageLeft, 0);
}

TEST(StaffRoll, PausedLinesStayAndTheBackgroundsCrossFade) {
    RollRoom r;
    startStaffRoll(r.e, 320, 50, 40);
    setRollBackground(r.e, "BACK1");
    r.frames(255);
    // The first background went into slot 1; the next one goes into slot 0. While they cross-fade
    // one gains 1 a frame and the other loses 1, so after 100 frames they stand at 100 and 155.
    EXPECT_EQ(r.e.roll.backgrounds[1].alpha, 255);
    EXPECT_EQ(r.e.graphics.backBuffer()[0], 0xFFC80000u);
    setRollBackground(r.e, "BACK2");
    r.frames(100);
    EXPECT_EQ(r.e.roll.backgrounds[0].alpha, 100);
    EXPECT_EQ(r.e.roll.backgrounds[1].alpha, 155);
    r.frames(155);
    EXPECT_EQ(r.e.graphics.backBuffer()[0], 0xFF0000C8u);
    addRollLine(r.e, "A");
    pauseRoll(r.e, 100);
    r.frames(30);
    EXPECT_EQ(r.line().y, kRollStartY);
    // A pause stops the rise but not the fade-in: 1 + 30 x 2 = 61.
    EXPECT_EQ(r.line().alpha, 61);
}

TEST(StaffRoll, AClickFastForwardsOnlyOnceTheGameIsCleared) {
    for (bool cleared : {false, true}) {
        RollRoom r;
        // Variable E 999 marks the game as cleared. With it set, the press makes the line rise 30
        // pixels in one frame instead of 1.
        if (cleared) writeVar(r.e, varaddr::E + 999, 1);
        startStaffRoll(r.e, 320, 50, 40);
        addRollLine(r.e, "A");
        staffRollPress(r.e, 1);
        r.frames(1);
        EXPECT_EQ(r.line().y, kRollStartY - (cleared ? 30 : 1));
    }
}

TEST(StaffRoll, TheEndFadesOutOverTwoHundredFiftyFiveFramesAndReturnsToPlay) {
    RollRoom r;
    startStaffRoll(r.e, 320, 50, 40);
    setRollBackground(r.e, "BACK1");
    addRollLine(r.e, "A");
    r.frames(10);
    stopStaffRoll(r.e);
    EXPECT_EQ(r.e.roll.ending, 1);
    addRollLine(r.e, "B"); // ignored while ending
    EXPECT_EQ(r.line().text, "A");
    // One frame short of the end: the roll still holds the mode, but asks the script for no more
    // lines.
    r.frames(254);
    EXPECT_EQ(r.e.game.mode, ModeStaffRoll);
    EXPECT_EQ(r.e.shell.rollRunsScript, 0);
    r.frames(1);
    EXPECT_EQ(r.e.game.mode, ModePlay);
    EXPECT_EQ(r.e.vars.s[sysval::StaffRollMusic], 0);
    EXPECT_EQ(r.e.roll.ending, 0);
    EXPECT_EQ(r.e.game.waitKind, WaitRunning);
}

TEST(StaffRoll, PlaysBackgroundIsOnTheScreenAgainAfterTheRoll) {
    RollRoom r;
    showBackground(r.e, "BACK2", 0, false);
    startStaffRoll(r.e, 320, 50, 40);
    setRollBackground(r.e, "BACK1");
    addRollLine(r.e, "A");
    r.frames(10);
    stopStaffRoll(r.e);
    r.frames(255);
    ASSERT_EQ(r.e.game.mode, ModePlay);
    EXPECT_EQ(r.e.layers.background.name, "BACK2");
    r.frames(1);
    // Row 240, column 320: the middle of the 640 x 480 screen.
    EXPECT_EQ(r.e.graphics.backBuffer()[240 * 640 + 320], 0xFF0000C8u);
    EXPECT_EQ(r.e.scriptErrors.countByKind[ErrorRuntime], 0) << "the background draws";
}

TEST(StaffRoll, ClosingReleasesEverythingAndReturnsToPlay) {
    RollRoom r;
    startStaffRoll(r.e, 320, 50, 40);
    setRollBackground(r.e, "BACK1");
    addRollLine(r.e, "A");
    // The number is saved before closing, since the line that holds it is given up by the close.
    const int graphic = r.line().graphic;
    // Unlike stopStaffRoll, this ends the roll at once, with no fade and no further frame.
    closeStaffRoll(r.e);
    EXPECT_EQ(r.e.game.mode, ModePlay);
    EXPECT_EQ(r.e.vars.s[sysval::StaffRollMusic], 0);
    int w = 0, h = 0;
    EXPECT_NE(r.e.graphics.graphicSize(graphic, w, h), 0) << "the line's graphic is released";
}

} // namespace
} // namespace qarn
