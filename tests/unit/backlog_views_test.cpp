// The backlog's views: the rows of the list (speaker rows, blank rows, the
// cut of long text), the voice buttons of the rows, and the review that
// steps through past entries and comes back to the present as it was.
#include <gtest/gtest.h>

#include "engine.h"
#include "presentation/backlog.h"
#include "presentation/layers.h"
#include "presentation/window_parts.h"
#include "script/setting_values.h"
#include "script/system_values.h"
#include "support/test_engine.h"

namespace qarn {
namespace {

// Each pair is a text and a speaker string of the form name,voice,voice; a lone comma means
// neither name nor voice. The scene picture is the same for all.
BacklogState entries(const std::vector<std::array<std::string, 2>>& textAndSpeaker) {
    BacklogState b;
    for (const auto& t : textAndSpeaker) appendBacklogEntry(b, t[0], "S0F0", "", t[1]);
    return b;
}

// The row length counts bytes, not characters. With a limit of 4, "x" and one "あ" take 3 bytes and
// a second "あ" would make 5, so it moves to the next row. Two "あ" fill the row exactly, yet the
// comma is still added, making 6 bytes, because it may not begin the next one.
TEST(BacklogRows, SpeakerRowsBlankRowsAndCuts) {
    // "、" (0x81 0x41) may not begin a row; "あ" is 0x82 0xA0.
    const std::string a = "\x82\xa0", comma = "\x81\x41";
    const struct {
        const char* what;
        std::vector<std::array<std::string, 2>> in;
        int rowBytes, blanks;
        std::vector<std::string> rows;
    } cases[] = {
        {"no name and no voice: no speaker row", {{"abc", ","}}, 10, 0, {"abc"}},
        {"a name and voices", {{"abc", "Mina,V1,V2"}}, 10, 0, {">Mina,V1,V2", "abc"}},
        {"a voice alone", {{"abc", ",V1"}}, 10, 0, {">,V1", "abc"}},
        {"blank rows before each entry", {{"x", ","}, {"y", ","}}, 10, 2, {"", "", "x", "", "", "y"}},
        {"a line break ends the row", {{"ab\ncd", ","}}, 10, 0, {"ab", "cd"}},
        {"cut at the row length", {{"abcdef", ","}}, 4, 0, {"abcd", "ef"}},
        {"never inside a double-byte character", {{"x" + a + a, ","}}, 4, 0, {"x" + a, a}},
        {"a character that may not begin a row stays", {{a + a + comma + "b", ","}}, 4, 0, {a + a + comma, "b"}},
    };
    for (const auto& c : cases) EXPECT_EQ(backlogRows(entries(c.in), c.rowBytes, c.blanks), c.rows) << c.what;
}

// Limits of zero, below zero or smaller than one double-byte character must still move forward and
// end. The 18 is the length of the tag text before the x's, and the 1000 blank rows add nothing to
// the sum.
TEST(BacklogRows, HostileTextsAndLengthsStayInBounds) {
    BacklogState b;
    const std::string lead(5000, '\x82'); // lead bytes with no trail byte at the end
    appendBacklogEntry(b, lead, "", "", "");
    appendBacklogEntry(b, "[unterminated tag " + std::string(70000, 'x'), "", "", "n");
    for (int bytes : {-5, 0, 1, 2, 3, 100000}) {
        size_t total = 0;
        for (const std::string& row : backlogRows(b, bytes, 1000)) total += row.size();
        EXPECT_EQ(total, lead.size() + 18 + 70000 + 2) << bytes; // every byte once, the speaker row ">n"
    }
}

// Gives each test its own engine with a 640 x 480 screen and a backlog layout; the expected
// positions and row counts below depend on these numbers.
struct Views : testing::Test {
    test::TestEngine te;
    Engine& e = *te;
    void SetUp() override {
        e.shell.screenWidth = 640;
        e.shell.screenHeight = 480;
        e.config.backlogLayout = {600, 0, 20, 300, 600, 0, 400, 0, 440, 420, 40, 20, 40, 10};
        e.vars.s[sysval::CharacterPitch] = 22;
    }
};

// The first entry makes four rows, the speaker row and three lines, and the second makes one. Its
// two voices go to rows 0 and 1, so the second button stands beside a text line.
TEST_F(Views, EachVoiceOfAnEntryGetsTheButtonOfTheNextRow) {
    appendBacklogEntry(e.backlog, "one\ntwo\nthree", "S0F0", "", "Mina,V1,V2");
    appendBacklogEntry(e.backlog, "plain", "S0F0", "", ",");
    e.vars.s[sysval::PlayKind] = PlayStory;
    openBacklogScreen(e);
    ASSERT_EQ(e.game.overlay, OverlayBacklog);
    const BacklogList& l = e.backlog.list;
    EXPECT_EQ(l.visible, 10);
    ASSERT_EQ(l.rows.size(), 5u);
    // rowVoices may be longer than the rows, so the loop below checks the entries past the last
    // row as well.
    ASSERT_GE(l.rowVoices.size(), 5u);
    EXPECT_EQ(l.rowVoices[0], "V1");
    EXPECT_EQ(l.rowVoices[1], "V2");
    for (size_t i = 2; i < l.rowVoices.size(); ++i) EXPECT_EQ(l.rowVoices[i], "") << i;
    closeBacklogScreen(e);
    EXPECT_EQ(e.game.overlay, OverlayNone);
    EXPECT_TRUE(e.backlog.list.rows.empty());
}

// Offsets count from 1 at the newest end, and a positive wheel moves towards older rows. The thumb
// runs the other way, from 300 at the newest rows to 0 at the oldest.
TEST_F(Views, TheWheelAndTheBarScrollWithinTheRows) {
    for (int i = 0; i < 301; ++i) appendBacklogEntry(e.backlog, "row " + std::to_string(i), "S0F0", "", ",");
    openBacklogScreen(e);
    BacklogList& l = e.backlog.list;
    // The 301 entries of one row each leave 251 rows in the list.
    ASSERT_EQ(l.rows.size(), 251u);
    EXPECT_EQ(l.offset, 1);
    EXPECT_EQ(l.thumb, 300) << "the last rows: the thumb at the bar's end";
    e.shell.wheel = -1;
    backlogScreenWheel(e);
    EXPECT_EQ(l.offset, 1) << "not below the last rows";
    e.shell.wheel = 1;
    for (int i = 0; i < 400; ++i) backlogScreenWheel(e);
    // With 10 of 251 rows visible the highest offset is 242, which 400 wheel steps would pass
    // without the limit.
    EXPECT_EQ(l.offset, 251 - 10 + 1) << "not past the first rows";
    EXPECT_EQ(l.thumb, 0);
    // Dragging the thumb to the bar's end shows the last rows again.
    e.backlog.pictures.up = e.backlog.pictures.down = WindowPicture{-1, -1, 20, 20};
    e.shell.mouseX = 600;
    e.shell.mouseY = 100;
    backlogScreenPress(e, ButtonLeft);
    EXPECT_TRUE(l.dragging);
    // Far below the 480-pixel screen, so the drag has to stop at the bar's end.
    e.shell.mouseY = 2000;
    backlogScreenMove(e);
    EXPECT_EQ(l.offset, 1);
    backlogScreenRelease(e, ButtonLeft);
    EXPECT_FALSE(l.dragging);
    backlogScreenPress(e, ButtonRight);
    EXPECT_EQ(e.game.overlay, OverlayNone);
}

// The entry with the text "older" is appended last, so it is the newest and the review shows it
// first, at offset 1. The scene and message on screen must survive the review.
TEST_F(Views, SteppingNewerFromTheNewestRestoresThePresent) {
    e.vars.s[sysval::TextColours + 5] = int32_t(0xFFFFFF00);
    appendBacklogEntry(e.backlog, "old", "S0F0", "", "Old,");
    appendBacklogEntry(e.backlog, "older", "SF00", "", ",");
    showBackground(e, "S00F");
    showOverlay(e, "S0808", -1);
    showSpeakerName(e, "Now", int32_t(0xFFFFFFFF));
    showMessageText(e, "present", int32_t(0xFFFFFFFF));
    // The name and item count are taken as stored before the review and compared afterwards, so
    // the test does not depend on how the text is laid out.
    const std::string name = e.message.name;
    const size_t items = e.message.layout.items.size();
    e.game.mode = ModePlay;
    openWindowBacklog(e);
    ASSERT_EQ(e.game.overlay, OverlayWindowBacklog);
    EXPECT_EQ(e.backlog.reviewOffset, 1);
    EXPECT_EQ(e.layers.background.name, "SF00");
    EXPECT_EQ(e.layers.overlay.name, "");
    EXPECT_EQ(e.message.name, "");
    // The wheel value stays set, so the second call below asks for an older entry again and finds
    // none.
    e.shell.wheel = 1;
    windowBacklogWheel(e);
    EXPECT_EQ(e.backlog.reviewOffset, 2);
    EXPECT_EQ(e.layers.background.name, "S0F0");
    EXPECT_EQ(e.message.name, "Old");
    windowBacklogWheel(e);
    EXPECT_EQ(e.backlog.reviewOffset, 2) << "no older entry";
    windowBacklogPress(e, ButtonLeft);
    EXPECT_EQ(e.backlog.reviewOffset, 1);
    // At offset 1 there is no newer entry, so this press ends the review and brings back both
    // pictures, the name and the lines.
    windowBacklogPress(e, ButtonLeft);
    EXPECT_EQ(e.game.overlay, OverlayNone);
    EXPECT_EQ(e.layers.background.name, "S00F");
    EXPECT_EQ(e.layers.overlay.name, "S0808");
    EXPECT_EQ(e.message.name, name);
    EXPECT_EQ(e.message.layout.items.size(), items);
    EXPECT_EQ(e.message.lines, std::vector<std::string>{"present"});
}

// The bar's height of 300 stands for the pictures, which are not part of the entries being
// emptied.
TEST_F(Views, ANewGameEmptiesTheEntriesAndKeepsTheListPictures) {
    appendBacklogEntry(e.backlog, "old", "S0F0", "", ",");
    e.backlog.pictures.bar = WindowPicture{-1, -1, 16, 300};
    resetBacklog(e);
    EXPECT_TRUE(e.backlog.texts.empty());
    EXPECT_TRUE(e.backlog.speakers.empty());
    EXPECT_EQ(e.backlog.pictures.bar.height, 300);
}

// Rule 0 needs the permission before anything turns on. Rule 1 sets the second flag either way and
// adds the skip flag when permitted. Rule 2 sets the skip flag whatever the permission. A second
// press clears both.
TEST_F(Views, TheSkipButtonFollowsTheSkipRule) {
    // Pressed twice from off: the skip flag and the second flag after each press.
    const struct {
        int rule, permission;
        int skip1, second1, skip2, second2;
    } cases[] = {
        {0, 1, 1, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 0, 0},
        {1, 0, 0, 1, 0, 0}, {2, 0, 1, 0, 0, 0}, {2, 1, 1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // The cases share one engine, so both flags start from off each time.
        e.message.skip = e.message.secondSkip = 0;
        e.vars.g[setting::SkipRule] = c.rule;
        e.vars.s[sysval::SkipPermission] = c.permission;
        quickAction(e, QuickAction::Skip);
        EXPECT_EQ(e.message.skip, c.skip1) << c.rule << c.permission;
        EXPECT_EQ(e.message.secondSkip, c.second1) << c.rule << c.permission;
        EXPECT_EQ(e.vars.s[sysval::SkipMirror], c.skip1);
        quickAction(e, QuickAction::Skip);
        EXPECT_EQ(e.message.skip, c.skip2) << c.rule << c.permission;
        EXPECT_EQ(e.message.secondSkip, c.second2) << c.rule << c.permission;
    }
    // No action while an overlay lies over play.
    e.game.overlay = OverlayHidden;
    // The last case left rule 2 in force, which would turn skip on if this press counted.
    quickAction(e, QuickAction::Skip);
    EXPECT_EQ(e.message.skip, 0);
}

// With option 4 the scale is reversed: speed 255 gives level 1 and speed 0 gives 16. With option
// 0, where 127 gives 8, a speed of 999 stops at 16.
TEST_F(Views, TheAutoButtonTakesItsLevelFromTheSpeedSetting) {
    const struct {
        int option623, speed, level;
    } cases[] = {{0, 127, 8}, {2, 127, 8}, {4, 255, 1}, {4, 0, 16}, {0, 999, 16}};
    for (const auto& c : cases) {
        e.message.autoMode = 0;
        e.config.quickButtonOption623 = uint8_t(c.option623);
        e.vars.g[setting::AutoSpeed] = c.speed;
        e.game.waitKind = WaitPageClick;
        quickAction(e, QuickAction::Auto);
        // autoMode holds the level itself and 0 means off, so the lowest level is 1. The countdown
        // is set by the same press, from that level.
        EXPECT_EQ(e.message.autoMode, c.level) << c.option623 << " " << c.speed;
        EXPECT_EQ(e.message.autoCountdown, autoWaitFrames(c.level, 10));
        quickAction(e, QuickAction::Auto);
        EXPECT_EQ(e.message.autoMode, 0);
    }
}

} // namespace
} // namespace qarn
