// The system shell: the definition readers, the dialog's buttons and name
// entry, the pop-up menus' enabled items, the menu-bar states and the screen
// modes' geometry, on engines with a headless platform.
#include <gtest/gtest.h>

#include <deque>

#include "engine.h"
#include "platform/text_encoding.h"
#include "screens/screen_modes.h"
#include "screens/system_definitions.h"
#include "screens/system_menu.h"
#include "script/setting_values.h"
#include "script/system_values.h"
#include "shell/bitmap_font.h"
#include "shell/menu_labels.h"
#include "support/test_engine.h"

namespace qarn {
namespace {

// Turns a UTF-8 literal into the Japanese double-byte text the engine works with; value() insists
// that the conversion succeeded.
std::string sj(const char* utf8) { return fromUtf8(utf8).value(); }

TEST(SysMes, KeysReplaceTheBuiltInTextsExactly) {
    SysMessages m;
    // Each message carries its own code page, since the built-in texts are not all in the same
    // one. Replacing a text replaces its code page as well, as the Exit message shows further
    // down.
    EXPECT_EQ(m.text(SysMessage::Exit).codepage, Codepage::Gbk);
    EXPECT_EQ(toUtf8(m.text(SysMessage::Exit).bytes, Codepage::Gbk), "结束游戏吗？");
    EXPECT_EQ(toUtf8(m.text(SysMessage::Delete).bytes), "削除しますか？");
    const std::string longText(2000, 'A');
    // Besides valid keys the lines hold near misses: a lower-case key, a key with one letter too
    // many, an unknown key and an empty line. None of them may touch the Title message, which is
    // why it is compared with its built-in text afterwards.
    readSysMesLines(m, {sj("CONFIRM_EXIT,ゲームを終了しますか？"), "confirm_title,lower-case keys are not keys",
                        "CONFIRM_TITLEX,no", "UNKNOWN_KEY,1,2", "", "CONFIRM_GRA:10,-20,1",
                        "CONFIRM_LOAD," + longText, sj("CONFIRM_QS:ＡＢ,C")});
    EXPECT_EQ(m.text(SysMessage::Exit), (CodedText{sj("ゲームを終了しますか？"), Codepage::Cp932}));
    EXPECT_EQ(toUtf8(m.text(SysMessage::Title).bytes, Codepage::Gbk), "返回标题吗？");
    EXPECT_EQ(m.text(SysMessage::Load).bytes.size(), kMaxSysMessageBytes);
    EXPECT_EQ(m.text(SysMessage::QuickSaved).bytes, sj("ＡＢ")); // "," and ":" both end field 1
    EXPECT_EQ(m.graX, 10);
    EXPECT_EQ(m.graY, -20);
    EXPECT_EQ(m.graCentre, 1);
    // A cut never splits a double-byte character.
    SysMessages k;
    std::string kanji;
    for (int i = 0; i < 400; ++i) kanji += sj("字");
    readSysMesLines(k, {"X", "CONFIRM_EXIT,A" + kanji});
    // The leading "A" makes the length after n characters 1 + 2n, which is odd. The limit is even,
    // so the last whole character ends one byte before it.
    EXPECT_EQ(k.text(SysMessage::Exit).bytes.size(), kMaxSysMessageBytes - 1);
}

TEST(SystemDefinition, PrefixKeysAreTriedInTableOrder) {
    SystemDefinition d;
    // Keys here match by prefix and without regard to case, so "vol_set_extra" defines a bar. The
    // lines mix such variants with numbers outside the tables, and repeat some keys to show that a
    // later line overrides an earlier one.
    readSystemLines(d, {"#RULE_ETC", "vol_set_extra,3,100,200,0,5,6,7,8,9,10", "VOL_SE,4", "VOL_SET,12,1,1",
                        "VOL_SET,-1,1,1", "VOL_SEX,2", "VOL_BGCV:7", "VOL_MASTER,11", "VOL_TEST_SE,5,6",
                        "VOL_TEST_CV,1,2,,B", "VOL_TEST_LPSE,3,4,LOOP", "FLT00,HERO,10,20,300",
                        "FLT31,MOB,-1,99,5", "FLT32,NO,1,1,1", "FLT-1,NO,1,1,1", "FLTX,NO,1,1,1",
                        "SDB_QSV,1,2,3,4", "SDB_QSV2,5,6,7,8", "SIDE_MENU,600,0,640,480", "SIDE_POS,500,10"});
    // Comes from "vol_set_extra,3,...": the first field picks the bar, the next two are x and y,
    // and the last two, 9 and 10, are the mute button's size.
    const VolumeBarDef& b = d.bars[3];
    EXPECT_TRUE(b.defined);
    EXPECT_EQ(b.x, 100);
    EXPECT_EQ(b.y, 200);
    EXPECT_EQ(b.top, 255); // 0 means 255
    EXPECT_EQ(b.muteW, 9);
    EXPECT_EQ(b.muteH, 10);
    // The lines for bars 12 and -1 must be dropped, not clamped or wrapped into the table, so the
    // other nine bars stay undefined.
    for (int n : {0, 1, 2, 4, 5, 6, 7, 8, 9}) EXPECT_FALSE(d.bars[size_t(n)].defined) << n;
    // "VOL_SE" and "VOL_SEX" set the effect bar; bar numbers outside 0-9 set none.
    EXPECT_EQ(d.barOf[size_t(VolumeKind::Effect)], 2);
    // The colon in "VOL_BGCV:7" separates fields just as a comma does.
    EXPECT_EQ(d.barOf[size_t(VolumeKind::BackgroundVoice)], 7);
    // Bar 11 does not exist, so the kind keeps -1, the value for having no bar.
    EXPECT_EQ(d.barOf[size_t(VolumeKind::Master)], -1);
    // With no name given, the button keeps its built-in name. An empty first name does the same
    // and still lets further names follow, so ",,B" gives TEST_CV and B; a name that is given,
    // like LOOP, takes the built-in one's place.
    const TestButtonDef& se = d.tests[size_t(TestKind::Effect)];
    EXPECT_EQ(se.names, std::vector<std::string>{"TEST_SE"});
    EXPECT_EQ(d.tests[size_t(TestKind::Voice)].names, (std::vector<std::string>{"TEST_CV", "B"}));
    EXPECT_EQ(d.tests[size_t(TestKind::LoopEffect)].names, std::vector<std::string>{"LOOP"});
    EXPECT_TRUE(d.filters[0].defined);
    EXPECT_EQ(d.filters[0].name, "HERO");
    // The line asks for 300, which is cut to 255.
    EXPECT_EQ(d.filters[0].defaultVolume, 255);
    EXPECT_EQ(d.filters[31].x, -1);
    // With x at -1 the y field is the number of a filter to follow, not a coordinate. 99 is no
    // filter, so it becomes 0.
    EXPECT_EQ(d.filters[31].y, 0); // follows a filter that exists
    // Counts over the whole table, so a rejected line that landed in some other entry would be
    // noticed. Of the five FLT lines only 00 and 31 are valid; 32, -1 and X are not.
    int defined = 0;
    for (const auto& f : d.filters) defined += f.defined;
    EXPECT_EQ(defined, 2);
    // "SDB_QSV2" also begins with "SDB_QSV", so the later line replaces 1,2,3,4.
    EXPECT_EQ(d.sideButton(SideButton::QuickSave), (DefRect{5, 6, 7, 8}));
    EXPECT_TRUE(d.sideMenuOn());
    EXPECT_EQ(d.sidePosition, (DefOffset{500, 10}));
}

TEST(SystemDefinition, CountsAndRangesAreCutToTheirTables) {
    SystemDefinition d;
    readSystemLines(d, {"TEXT_SPD,9,40,30,20,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21",
                        "AUTO_SPD,2,7", "CFG_OM,295,100,2,3,4", "CFG_OM,-5,7,1,1,1", "GAIJI," + std::string(5000, 'x'),
                        "BLOG_DARK,1,2,3", "SAVE_DEL_RECT", "QB_OM_OFS,-3,-4"});
    // Nine choices are asked for and cut to what the table holds. The choices that remain still
    // read their own fields: the fifth one's value, 15, is the seventeenth field after the
    // default.
    EXPECT_EQ(d.textSpeed.count, kMaxSpeedChoices);
    EXPECT_EQ(d.textSpeed.defaultValue, 40);
    EXPECT_EQ(d.textSpeed.choices[4].value, 15);
    EXPECT_EQ(d.autoSpeed.count, 2);
    EXPECT_EQ(d.autoSpeed.choices[1].x, 0); // missing fields read 0
    // The range starts at 295 and asks for 100 entries, far past the table. The part that fits is
    // filled up to 299, and 294 just before the start stays untouched.
    EXPECT_EQ(d.hoverMarkers[299].kind, 2);
    EXPECT_EQ(d.hoverMarkers[294].kind, 0);
    // Seven entries from -5 cover -5 to 1, so only 0 and 1 are marked. Moving the start to 0
    // before counting would mark 0 to 6 instead, which the check on entry 2 rules out.
    EXPECT_EQ(d.hoverMarkers[0].kind, 1);
    EXPECT_EQ(d.hoverMarkers[1].kind, 1);
    EXPECT_EQ(d.hoverMarkers[2].kind, 0);
    EXPECT_EQ(d.gaiji.size(), 512u);
    // Only three fields are given, so the fourth reads 0, like the missing fields above.
    EXPECT_EQ(d.backlogDark.a, 0);
    EXPECT_EQ(d.saveDeleteRect, DefRect{});
    EXPECT_EQ(d.quickButtonHover, (DefOffset{-3, -4}));
}

// One side of the game is kept and the other grows to the display's proportions. For 640 x 480 on
// 1920 x 1080 the width becomes 480 * 1920 / 1080 = 853, and the picture moves right by (853 -
// 640) / 2 = 106. On 1280 x 1024 the height grows to 512 and the offset is 16 downwards; the flag
// at the end of the shape is true only when the height grew.
TEST(ScreenModes, GraphWidenedOrHeightenedToTheDisplay) {
    const struct {
        int gw, gh, dw, dh;
        GraphShape shape;
    } cases[] = {
        {640, 480, 1920, 1080, {853, 480, 106, 0, false}},
        {1280, 720, 1920, 1080, {1280, 720, 0, 0, false}}, // already 16:9
        {640, 480, 1280, 1024, {640, 512, 0, 16, true}},
        {640, 480, 1600, 1200, {640, 480, 0, 0, false}},
        {800, 600, 1680, 1050, {960, 600, 80, 0, false}}, // 1.6 against 1.333: 26 hundredths
        {1024, 768, 1030, 768, {1024, 768, 0, 0, false}}, // under 5 hundredths: unchanged
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.gw) + "x" + std::to_string(c.dw));
        EXPECT_EQ(graphForDisplay(c.gw, c.gh, c.dw, c.dh), c.shape);
    }
}

TEST(ScreenModes, FullScreenSizeFromTheModeList) {
    std::vector<DisplayModeEntry> list;
    // Eleven modes go in. The repeated 1920 x 1080 and 1366 x 768 entries collapse, while modes
    // that differ only in the third field stay apart, which leaves nine.
    for (DisplayModeEntry m : std::vector<DisplayModeEntry>{{1920, 1080, 32}, {1920, 1080, 32}, {1920, 1080, 16},
                                                            {1366, 768, 32}, {1366, 768, 32}, {1280, 768, 32},
                                                            {1280, 720, 32}, {1024, 768, 32}, {1024, 768, 16},
                                                            {854, 480, 32}, {800, 600, 32}})
        addDisplayMode(list, m);
    // Modes that differ only in refresh rate are listed once.
    EXPECT_EQ(list.size(), 9u);
    // A size of 0 x 0 for fx and fy means that none is asked for, so the choice is made from the
    // game, the desktop and the list.
    auto pick = [&](int gw, int gh, int dw, int dh, int fx = 0, int fy = 0) {
        return chooseFullScreenSize(gw, gh, dw, dh, fx, fy, list);
    };
    // The 1024 x 768 game on a 1920 x 1080 desktop: searched from the end.
    EXPECT_EQ(pick(1024, 768, 1920, 1080), (DisplayModeEntry{1280, 768, 32}));
    // With no 1280 x 768 in the list the same game gets 1366 x 768, although its own 1024 x 768 is
    // listed too.
    std::vector<DisplayModeEntry> only1366 = {{1920, 1080, 32}, {1366, 768, 32}, {1024, 768, 32}};
    EXPECT_EQ(chooseFullScreenSize(1024, 768, 1920, 1080, 0, 0, only1366), (DisplayModeEntry{1366, 768, 32}));
    // A 16:9 game asks for its own size.
    EXPECT_EQ(wantedSixteenByNine(1280, 720), (DisplayModeEntry{1280, 720, 32}));
    EXPECT_EQ(pick(1280, 720, 1920, 1080), (DisplayModeEntry{1280, 720, 32}));
    // 640 x 480 wants 853 x 480: no such mode, the smallest larger one.
    EXPECT_EQ(wantedSixteenByNine(640, 480), (DisplayModeEntry{853, 480, 32}));
    EXPECT_EQ(pick(640, 480, 1920, 1080), (DisplayModeEntry{854, 480, 32}));
    EXPECT_EQ(pick(800, 600, 1920, 1080), (DisplayModeEntry{800, 600, 32}));
    // An explicit size goes before the search: the same game without it got 854 x 480 just above.
    EXPECT_EQ(pick(640, 480, 1920, 1080, 1024, 768), (DisplayModeEntry{1024, 768, 32}));
    // Nothing big enough within twice the wanted size.
    EXPECT_FALSE(chooseFullScreenSize(1920, 1200, 1920, 1080, 0, 0, list));
}

// A platform whose full-screen switch always fails and whose text input the
// test feeds.
class FailingPlatform : public test::RecordingPlatform {
public:
    // Refuses full screen before the base class hears of it, so the recorded state stays that of
    // the last presentation that worked. Other presentations pass through.
    bool setPresentation(Presentation p, int w, int h) override {
        if (p == Presentation::FullScreen) return false;
        return RecordingPlatform::setPresentation(p, w, h);
    }
    // Hands out one queued string per call, in UTF-8, and an empty one when the queue has run dry,
    // as if nobody had typed.
    std::string takeTextInput() override {
        std::string t;
        if (!typed.empty()) t = typed.front(), typed.pop_front();
        return t;
    }
    std::deque<std::string> typed;
};

// An engine on the failing platform, set up for a 640 x 480 game. The platform must be declared
// before the engine that uses it, and the reference e after the pointer it is taken from.
struct ShellEngine : testing::Test {
    FailingPlatform platform;
    std::unique_ptr<Engine> owned = std::make_unique<Engine>(platform);
    Engine& e = *owned;
    // scriptControlsSaving has to be on for the menu tests: without it a rebuilt menu bar has all
    // its items greyed.
    void SetUp() override {
        e.shell.screenWidth = 640;
        e.shell.screenHeight = 480;
        e.graphics.resize(640, 480);
        e.interp.scriptControlsSaving = true;
        e.vars.s[sysval::PlayKind] = PlayStory;
    }
    // Takes positions in the game's own picture. The raw position adds the draw offset, and the
    // two must be set together: in a graph widened by 106 on each side, x = 300 is raw x = 406.
    void pointAt(int x, int y) {
        e.shell.mouseX = x;
        e.shell.mouseY = y;
        e.shell.rawMouseX = x + e.shell.drawOffsetX;
        e.shell.rawMouseY = y + e.shell.drawOffsetY;
    }
    // Finds an item by its label bytes. A label that is not there fails the test explicitly, so
    // the false that follows cannot pass for a greyed item.
    bool enabled(const char* label) {
        for (const MenuItem& i : e.platform.menuBar().items())
            if (i.bytes == label) return i.enabled;
        ADD_FAILURE() << "no menu item";
        return false;
    }
};

TEST_F(ShellEngine, MaximizedWidensTheGraphAndWindowedRestoresIt) {
    platform.setDesktop(1920, 1080);
    // The bar is built first, so that its removal in the maximized mode and its return in the
    // window can both be seen.
    BuildWindowMenu(e, true);
    ASSERT_FALSE(e.platform.menuBar().empty());
    EXPECT_EQ(SwitchScreenMode(e, ScreenMaximized), 0);
    EXPECT_EQ(currentScreenMode(e), ScreenMaximized);
    EXPECT_EQ(e.graphics.width(), 853);
    EXPECT_EQ(e.graphics.height(), 480);
    EXPECT_EQ(e.shell.drawOffsetX, 106);
    EXPECT_EQ(e.shell.drawOffsetY, 0);
    EXPECT_EQ(e.system.screen.letterbox, 1);
    // The scale is taken from the widened graph and not from the game's 640: 1920 / 853 is about
    // 2.251, which also brings 480 lines to about the desktop's 1080.
    EXPECT_DOUBLE_EQ(e.shell.windowScale, 1920.0 / 853.0);
    EXPECT_DOUBLE_EQ(e.platform.windowScale(), 1920.0 / 853.0);
    EXPECT_TRUE(e.platform.menuBar().empty());
    EXPECT_EQ(e.settings.screenMode, ScreenMaximized);
    // Asking for the current mode again counts as success.
    EXPECT_EQ(SwitchScreenMode(e, ScreenMaximized), 0); // already there
    EXPECT_EQ(SwitchScreenMode(e, ScreenWindowed), 0);
    EXPECT_EQ(e.graphics.width(), 640);
    EXPECT_EQ(e.shell.drawOffsetX, 0);
    EXPECT_EQ(e.system.screen.letterbox, 0);
    EXPECT_DOUBLE_EQ(e.shell.windowScale, 1.0);
    EXPECT_FALSE(e.platform.menuBar().empty());
    EXPECT_EQ(e.settings.screenMode, ScreenWindowed);
}

TEST_F(ShellEngine, AFailedFullScreenSwitchEndsWindowed) {
    platform.setDesktop(1920, 1080);
    // The setting starts as full screen, so that the failed switch visibly has to change it back.
    // Otherwise the stored mode would no longer agree with the one on screen.
    e.settings.screenMode = ScreenFullScreen;
    EXPECT_EQ(SwitchScreenMode(e, ScreenFullScreen), 1);
    EXPECT_EQ(currentScreenMode(e), ScreenWindowed);
    EXPECT_EQ(e.settings.screenMode, ScreenWindowed);
    EXPECT_EQ(e.graphics.width(), 640);
    EXPECT_EQ(e.shell.drawOffsetX, 0);
    // The test builds no bar itself; falling back to the window has to provide one.
    EXPECT_FALSE(e.platform.menuBar().empty());
}

TEST_F(ShellEngine, LeavingMaximizedFitsTheWorkArea) {
    platform.setDesktop(1024, 500); // work area 460 < 480 + 64
    ASSERT_EQ(SwitchScreenMode(e, ScreenMaximized), 0);
    LeaveMaximized(e);
    EXPECT_EQ(currentScreenMode(e), ScreenWindowed);
    // The window needs 544 lines, the game's 480 plus 64, and only 460 are free, so it shrinks to
    // about 0.846. The graph keeps its 640 x 480; only the scale changes.
    EXPECT_DOUBLE_EQ(e.shell.windowScale, 460.0 / 544.0);
    EXPECT_EQ(e.graphics.width(), 640);
}

TEST_F(ShellEngine, TheHiddenYesButtonOfAPageMessageDoesNothing) {
    // This message has a single button, which is kept in the "no" fields and reported as button 2.
    OpenConfirm(e, ConfirmCode::SavingNotPossible);
    ConfirmState& c = e.system.confirm;
    ASSERT_EQ(c.code, 10);
    // The OK button lies halfway between where yes and no would be.
    const int yesX = c.panelX + c.panelW / 4 - c.buttonW / 2;
    // In a panel 400 wide, yes would be centred at 100 and no at 300, so halfway puts the button's
    // centre at 200, the middle of the panel.
    EXPECT_EQ(c.noX, yesX + (c.panelX + 3 * c.panelW / 4 - c.buttonW / 2 - yesX) / 2);
    // Points at the place where yes would have been. Neither hovering nor clicking there may
    // react, or an unseen button would answer the message.
    pointAt(yesX + 2, c.yesY + 2);
    confirmMove(e);
    EXPECT_EQ(c.hovered, 0);
    confirmPress(e, ButtonLeft);
    EXPECT_EQ(c.code, 10);
    EXPECT_EQ(e.game.confirmOpen, kConfirmShown);
    pointAt(c.noX + 2, c.noY + 2);
    confirmMove(e);
    EXPECT_EQ(c.hovered, 2);
    confirmPress(e, ButtonLeft);
    EXPECT_EQ(c.code, 0);
    EXPECT_EQ(e.game.confirmOpen, 0);
}

TEST_F(ShellEngine, YesOnTheQuitQuestionEndsTheGame) {
    // Must be set before the question opens, because the pointer is moved while opening.
    e.vars.g[setting::PointerJumps] = 1;
    OpenConfirm(e, ConfirmCode::Quit);
    ConfirmState& c = e.system.confirm;
    int px = 0, py = 0;
    platform.pointer(px, py);
    EXPECT_EQ(px, c.yesX + 1); // the pointer jumped onto yes
    EXPECT_EQ(py, c.yesY + 1);
    EXPECT_EQ(c.animation, ConfirmOpening);
    // Context 3 is the one in which the menu bar's save, load and settings items are greyed.
    EXPECT_EQ(e.system.menuContext, 3);
    pointAt(c.yesX + 1, c.yesY + 1);
    confirmPress(e, ButtonLeft); // ends the opening and counts
    EXPECT_EQ(e.shell.quitRequested, 1);
    EXPECT_EQ(c.animation, ConfirmClosing);
    // The code stays 2 until the closing animation is over, so without this guard a second click
    // could answer the same question twice.
    confirmPress(e, ButtonLeft | ButtonRight); // ignored while closing
    EXPECT_EQ(c.code, 2);
}

TEST_F(ShellEngine, TwoLinesAreCentredThirtyTwoPixelsApart) {
    // Simplified Chinese is drawn with an installed face, so the lines show
    // without the glyph atlas.
    const CodedText text{fromUtf8("中\n中", Codepage::Gbk).value(), Codepage::Gbk};
    e.settings.fontSize = 16;
    OpenConfirm(e, text, 2);
    const ConfirmState& c = e.system.confirm;
    // The rows expected below are worked out for a panel 200 high, so there is no point in going
    // on with another height.
    ASSERT_EQ(c.panelH, 200);
    int w = 0, h = 0;
    ASSERT_EQ(e.graphics.imageSize(c.message.image, w, h), 0);
    const auto* px = reinterpret_cast<const uint32_t*>(e.graphics.imagePixels(c.message.image));
    std::vector<int> inkRows, inkCols;
    // Collects the rows and columns of pixels whose top byte, the alpha, is not zero. The message
    // image holds the text, so its coordinates are the panel's own.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (px[size_t(y) * size_t(w) + size_t(x)] >> 24) inkRows.push_back(y), inkCols.push_back(x);
    if (inkRows.empty()) GTEST_SKIP() << "no face with Simplified Chinese installed";
    // base = 200 / 4; line k at 32 k + base - 16 n + 16 for n = 2.
    const int first = *std::min_element(inkRows.begin(), inkRows.end());
    const int last = *std::max_element(inkRows.begin(), inkRows.end());
    EXPECT_GE(first, 34);
    EXPECT_LT(first, 34 + 16);
    EXPECT_GE(last, 66);
    EXPECT_LT(last, 66 + 20);
    // Rows 52 to 65 must be empty, which proves that there are two separate lines and not one tall
    // block.
    for (int y = 34 + 18; y < 66; ++y) EXPECT_TRUE(std::find(inkRows.begin(), inkRows.end(), y) == inkRows.end()) << y;
    // Two bytes at size 16: x = (400 - 16) / 2.
    EXPECT_GE(*std::min_element(inkCols.begin(), inkCols.end()), 192);
    EXPECT_LT(*std::max_element(inkCols.begin(), inkCols.end()), 192 + 18);
}

TEST_F(ShellEngine, NameEntryTakesOnlyDoubleByteNamesThatFit) {
    // The configured name is the default that cancelling returns to; the settings hold the name in
    // use.
    e.config.playerNames[1] = sj("ミナト");
    e.settings.names[1] = e.config.playerNames[1];
    OpenNameEntry(e, "", 1);
    ConfirmState& c = e.system.confirm;
    ASSERT_EQ(c.code, 1);
    platform.typed = {"ab"};
    confirmTextInput(e);
    EXPECT_EQ(c.typed, "ab");
    EXPECT_TRUE(confirmKey(e, key::Enter)); // single-byte: refused, typing starts again
    EXPECT_EQ(c.code, 1);
    EXPECT_EQ(c.typed, "");
    platform.typed = {"アイウエオカキク"};
    confirmTextInput(e);
    EXPECT_EQ(c.typed, sj("アイウエオカ")); // 12 bytes: the rest never enters the buffer
    // Backspace removes a whole double-byte character, taking the 12 bytes to 10. Removing one
    // byte would leave half a character behind.
    EXPECT_TRUE(confirmKey(e, key::Backspace));
    EXPECT_EQ(c.typed, sj("アイウエオ"));
    confirmKey(e, key::Enter);
    EXPECT_EQ(c.code, 0);
    EXPECT_EQ(e.settings.names[1], sj("アイウエオ"));
    EXPECT_EQ(e.vars.s[sysval::NamesChanged], 1);
    // Slots count from 0 and the keys in the file from 1, so slot 1 is stored as NAME2. NAME1 must
    // not be written by an entry that did not concern it.
    EXPECT_EQ(e.settings.file.text(e.settings.gameSection, "NAME2"), sj("アイウエオ"));
    EXPECT_FALSE(e.settings.file.text(e.settings.gameSection, "NAME1"));
    // Cancelling restores the default name.
    OpenNameEntry(e, "", 1);
    // Escape does more than close the box: it drops the name accepted earlier and clears the flag
    // saying that names were changed.
    confirmKey(e, key::Escape);
    EXPECT_EQ(e.settings.names[1], sj("ミナト"));
    EXPECT_EQ(e.vars.s[sysval::NamesChanged], 0);
    // The script's default name starts the input, cut to the buffer.
    OpenNameEntry(e, sj("ながいながいなまえです"), 0);
    // Eleven characters are cut to the six that fit in 12 bytes, the same limit as for typed text.
    EXPECT_EQ(c.typed, sj("ながいながい"));
    EXPECT_EQ(c.nameSlot, 0);
    confirmKey(e, key::Enter);
    EXPECT_EQ(e.settings.file.text(e.settings.gameSection, "NAME1"), sj("ながいながい"));
    // NAME2 now holds the default restored by cancelling and no longer the name typed first.
    EXPECT_EQ(e.settings.file.text(e.settings.gameSection, "NAME2"), sj("ミナト"));
}

TEST_F(ShellEngine, RightClickWithTheMenuBarredOpensNothing) {
    e.vars.g[setting::RightClickAction] = 0;
    // At 3 the menu is barred altogether. The offer still returns true, so the return value does
    // not tell whether a menu opened; popup.kind does.
    e.vars.s[sysval::SaveControl] = 3;
    pointAt(100, 100);
    EXPECT_TRUE(systemMenuOffer(e, ButtonRight));
    EXPECT_EQ(e.system.popup.kind, PopupNone);
    EXPECT_EQ(e.game.systemMenuState, 0);
    // At 2 only some of the entries are barred, so the menu itself opens.
    e.vars.s[sysval::SaveControl] = 2;
    EXPECT_TRUE(systemMenuOffer(e, ButtonRight));
    EXPECT_EQ(e.system.popup.kind, PopupRightClick);
    EXPECT_EQ(e.game.systemMenuState, kSystemMenuOpen);
    // Kept inside the screen.
    ClosePopup(e);
    pointAt(630, 470);
    systemMenuOffer(e, ButtonRight);
    // At 630, 470 the menu would run off the picture, so it moves back to leave 640 - 560 = 80
    // pixels across and 480 - 402 = 78 down.
    EXPECT_EQ(e.system.popup.menuX, 560);
    EXPECT_EQ(e.system.popup.menuY, 402);
}

TEST_F(ShellEngine, TopBarItemsBarredBySaveControlAreGreyAndInert) {
    platform.setDesktop(1920, 1080);
    // The label's pixels are counted further down, so the font must exist before the bar is drawn.
    buildBitmapFont(e);
    ASSERT_EQ(SwitchScreenMode(e, ScreenMaximized), 0);
    e.vars.s[sysval::SaveControl] = 2;
    // Near the upper edge of the display, which is what brings up the top bar while maximized.
    pointAt(300, -e.shell.drawOffsetY + 5);
    systemMenuMove(e);
    const PopupState& p = e.system.popup;
    ASSERT_EQ(p.kind, PopupTopBar);
    // Save control 2 bars items 3 and 4, saving and loading, and leaves the rest on.
    EXPECT_EQ(std::vector<bool>(p.enabled.begin(), p.enabled.begin() + 6),
              (std::vector<bool>{true, true, false, false, true, true}));
    // "保存" is item 3: its text is drawn grey, and hovering or clicking it does nothing.
    const int x = 120 * 2 + 40;
    pointAt(x, 5);
    systemMenuMove(e);
    EXPECT_EQ(p.hovered, 0);
    int w = 0, h = 0;
    ASSERT_EQ(e.graphics.imageSize(p.picture.image, w, h), 0);
    const auto* px = reinterpret_cast<const uint32_t*>(e.graphics.imagePixels(p.picture.image));
    // Looks at the part of item 3 where its label is drawn, x 256 to 287 and y 4 to 19. Dark grey
    // pixels must be there and black ones must not; the count of 10 only asks for some ink and
    // does not depend on the exact glyph shapes.
    int grey = 0, black = 0;
    for (int y = 4; y < 20; ++y)
        for (int cx = 120 * 2 + 16; cx < 120 * 2 + 48; ++cx) {
            const uint32_t v = px[size_t(y) * size_t(w) + size_t(cx)];
            grey += (v & 0xFFFFFF) != 0 && (v & 0xFFFFFF) <= 0x808080 && v != 0xC0C0C0C0u;
            black += (v & 0xFFFFFF) == 0;
        }
    EXPECT_GT(grey, 10);
    EXPECT_EQ(black, 0);
    // A click on a barred item must not even close the bar, unlike the click on item 2 below.
    systemMenuPress(e, ButtonLeft);
    EXPECT_EQ(p.kind, PopupTopBar);
    EXPECT_EQ(e.game.overlay, OverlayNone);
    // "タイトルヘ" asks first.
    pointAt(120 + 40, 5);
    systemMenuMove(e);
    EXPECT_EQ(p.hovered, 2);
    systemMenuPress(e, ButtonLeft);
    EXPECT_EQ(p.kind, PopupNone);
    // The title is not entered at once: the bar closes and question 3 takes over.
    EXPECT_EQ(e.system.confirm.code, 3);
}

TEST_F(ShellEngine, MenuBarStatesFollowTheContextAndSaveControl) {
    using namespace menu_label;
    // Built once; the loop then changes the states of the existing items through
    // UpdateMenuState().
    BuildWindowMenu(e, true);
    // With context and overlay at 0, each step of s0 takes more away: 1 bars saving, 2 loading as
    // well, 3 also the settings and the title. Quitting stays possible at all of these and is
    // barred only in the row with overlay 4.
    const struct {
        int context, s0, overlay;
        bool quit, save, load, settings, title;
    } cases[] = {
        {0, 0, 0, true, true, true, true, true},     {0, 1, 0, true, false, true, true, true},
        {0, 2, 0, true, false, false, true, true},   {0, 3, 0, true, false, false, false, false},
        {3, 0, 0, true, false, false, false, false}, {2, 0, 0, true, false, false, true, true},
        {3, 0, 5, true, false, false, false, true},  {0, 0, 4, false, false, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.context) + "/" + std::to_string(c.s0) + "/" + std::to_string(c.overlay));
        e.vars.s[sysval::SaveControl] = c.s0;
        e.game.overlay = c.overlay;
        UpdateMenuState(e, c.context);
        EXPECT_EQ(enabled(QuitGame), c.quit);
        EXPECT_EQ(enabled(Save), c.save);
        EXPECT_EQ(enabled(Load), c.load);
        EXPECT_EQ(enabled(Settings), c.settings);
        EXPECT_EQ(enabled(menu_label::ReturnToTitle), c.title);
        // Quick saving follows the Save item as long as no overlay is open. With an overlay the
        // two are not compared.
        if (c.overlay == 0) {
            EXPECT_EQ(e.system.quickSaveBlocked, !c.save);
        }
    }
    // Before the game proper has started, a rebuilt bar is all grey.
    e.interp.scriptControlsSaving = false;
    e.game.overlay = 0;
    BuildWindowMenu(e, true);
    for (const MenuItem& i : e.platform.menuBar().items()) EXPECT_FALSE(i.enabled);
    // A recollection adds its entry; the side menu removes the bar.
    e.vars.s[sysval::PlayKind] = PlayRecollection;
    // The extra entry belongs to the set of items and not to their states, so the bar has to be
    // built again.
    BuildWindowMenu(e, true);
    EXPECT_TRUE(e.platform.menuBar().contains(EndRecollection));
    readSystemLines(e.system.definition, {"SIDE_MENU,600,0,640,480"});
    BuildWindowMenu(e, true);
    EXPECT_TRUE(e.platform.menuBar().empty());
}

TEST_F(ShellEngine, SideMenuOpensInItsAreaWithButtonsBySaveControl) {
    // SIDE_MENU is the area that opens the menu, x 600 to 640. SIDE_POS is where the menu appears,
    // and button rectangles count from there: SDB_SAVE at 0,20,100,40 covers x 500 to 600 and y 20
    // to 40 of the picture.
    readSystemLines(e.system.definition, {"SIDE_MENU,600,0,640,480", "SIDE_POS,500,0", "SDB_CLOSE,0,0,100,20",
                                          "SDB_SAVE,0,20,100,40", "SDB_WIN,0,40,100,60"});
    // Bars saving alone, so the window button remains usable beside a disabled one.
    e.vars.s[sysval::SaveControl] = 1;
    pointAt(610, 30);
    systemMenuMove(e);
    const PopupState& p = e.system.popup;
    ASSERT_EQ(p.kind, PopupSide);
    EXPECT_EQ(p.slide, 8);
    // Button numbers start at 1, because 0 in hovered means none; the array starts at 0, hence the
    // minus one.
    EXPECT_FALSE(p.sideEnabled[size_t(int(SideButton::Save) - 1)]);
    pointAt(520, 30); // on the save button: disabled, not hovered
    systemMenuMove(e);
    EXPECT_EQ(p.hovered, 0);
    pointAt(520, 50);
    systemMenuMove(e);
    EXPECT_EQ(p.hovered, int(SideButton::Window));
    // Pressing only notes the button. The action and the closing wait for the release.
    systemMenuPress(e, ButtonLeft);
    EXPECT_EQ(p.pressed, int(SideButton::Window));
    EXPECT_EQ(p.kind, PopupSide); // acts on release
    systemMenuRelease(e, ButtonLeft);
    EXPECT_EQ(p.kind, PopupNone);
    pointAt(610, 30);
    systemMenuMove(e);
    ASSERT_EQ(p.kind, PopupSide);
    // The menu starts at x = 500, so 499 is the first pixel outside it on the left.
    pointAt(499, 30); // left of the menu: it closes
    systemMenuMove(e);
    EXPECT_EQ(p.kind, PopupNone);
}

TEST_F(ShellEngine, TheStartUpMessageIsABoxOfCentredLines) {
    platform.setKey(key::Space, true); // a key is held: the wait ends at once
    ShowScreenMessage(e, sj("一行目\n二行目"));
    const uint32_t* px = e.graphics.backBuffer();
    // Drops the top byte, so that only the colour is compared and alpha plays no part.
    auto at = [&](int x, int y) { return px[size_t(y) * 640 + size_t(x)] & 0xFFFFFFu; };
    // Widest line 6 bytes at size 24: 72 + 100 wide; from y 240 - 30 - 30 to 240 + 50 + 30.
    EXPECT_EQ(at(320 - 86 + 1, 182), 0x808080u);
    // Half of 172 is 86, so the box runs from x 234 to 405 and from y 180 to 320. The probes lie
    // just inside and just outside these edges: 235 and 405 are grey, 233 and row 321 still black.
    EXPECT_EQ(at(320 - 86 - 1, 182), 0u);
    EXPECT_EQ(at(320 + 85, 319), 0x808080u);
    EXPECT_EQ(at(320, 321), 0u);
    EXPECT_EQ(platform.presentCount, 1);
    int white = 0;
    // The area of the text alone: two lines of 30 rows from y 210, and 72 columns centred on x =
    // 320.
    for (int y = 210; y < 270; ++y)
        for (int x = 284; x < 356; ++x) white += at(x, y) == 0xFFFFFFu;
    EXPECT_GT(white, 20);
}

} // namespace
} // namespace qarn
