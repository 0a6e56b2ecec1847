// The extras viewer on a test engine: a gallery with variants, plates,
// thumbnails, captions and the picture view, the completion pictures and
// digit strips, the music room's titles and PLAY, a recollection that runs
// as a call and reopens its page, the seen rule of normal play, and pages
// that cannot open.
#include <gtest/gtest.h>

#include "presentation/composition.h"
#include "presentation/image_store.h"
#include "shell/menu_labels.h"
#include "resources/archives.h"
#include "resources/picture_codec.h"
#include "screens/extras_viewer.h"
#include "screens/viewer_pictures.h"
#include "script/system_values.h"
#include "script/variables.h"
#include "shell/state_dump.h"
#include "sound/sound_channels.h"
#include "support/sound_maker.h"
#include "support/script_world.h"

namespace qarn {
namespace {

using test::ScriptWorld;

// Written as 0xAARRGGBB, all opaque. No two are alike, so one pixel tells which picture was drawn
// there.
constexpr uint32_t kGrey = 0xFF404040, kBlue = 0xFF0000C8, kRed = 0xFFC80000, kGreen = 0xFF00C800,
                   kYellow = 0xFFC8C800, kWhite = 0xFFFFFFFF, kMagenta = 0xFFC800C8, kCyan = 0xFF00C8C8;

constexpr uint32_t kRedPixel = 0xFFFF0000, kBluePixel = 0xFF0000FF;

// An opaque colour blended onto a picture (x 255 >> 8 per channel).
constexpr uint32_t blended(uint32_t c) {
    // The alpha is set outright and only the three colour channels are scaled. Each loses one
    // step: 200 x 255 >> 8 is 199, so kYellow 0xFFC8C800 becomes 0xFFC7C700. A blended pixel can
    // thus be told from a copied one.
    uint32_t out = 0xFF000000u;
    for (int shift : {0, 8, 16}) out |= ((((c >> shift) & 0xFF) * 255) >> 8) << shift;
    return out;
}

// px runs row by row from the top and must hold w x h pixels, since open() passes exactly that
// buffer to the encoder.
struct Pic {
    std::string name;
    int w, h;
    std::vector<uint32_t> px;
};
Pic solid(const std::string& name, int w, int h, uint32_t c) {
    return {name, w, h, std::vector<uint32_t>(size_t(w) * size_t(h), c)};
}
// Ten rows of 8 x 10 pixels, row d of colour 0xFF000000 + d + 1.
// A tall figure: red above y 500, blue below.
Pic tallFigure() {
    // At 1000 rows the figure is 520 taller than the 480 row screen, which gives the scroll test
    // its range.
    Pic p{"TALL", 100, 1000, {}};
    for (int y = 0; y < 1000; ++y)
        for (int x = 0; x < 100; ++x) p.px.push_back(y < 500 ? kRedPixel : kBluePixel);
    return p;
}
// A pixel at any height inside a digit's ten rows gives that digit away: row 37 belongs to digit 3
// and has colour 0xFF000004.
Pic digitStrip() {
    Pic p{"DIGITS", 8, 100, {}};
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 8; ++x) p.px.push_back(0xFF000000u + uint32_t(y / 10 + 1));
    return p;
}

// A script world with its own picture archive and a 640 x 480 screen. Tests call open() with a
// viewer definition and a start script, then drive the viewer through pointTo() and clickAt() and
// look at its state or at single pixels. A test that needs music calls withMusic() before open().
struct ViewerWorld : ScriptWorld {
    std::vector<Pic> pictures = {solid("BASE", 640, 480, kGrey),   solid("SEL", 640, 480, kBlue),
                                 solid("HOV", 640, 480, kRed),     solid("PLATE", 100, 80, kGreen),
                                 solid("PLATE2", 100, 80, kYellow), solid("THUMB", 100, 80, kWhite),
                                 solid("EV1B", 640, 480, kCyan),   solid("EV1A", 640, 480, kMagenta),
                                 solid("PERCENT030", 10, 10, kMagenta), digitStrip(),
                                 tallFigure()};
    // Scripts and pictures have to be in place before the world starts. BuildViewLists comes
    // before the frames so that the lists exist when the start script shows a background or opens
    // the viewer. When this returns true the script has reached its viewer page or its sleep.
    bool open(const std::vector<std::string>& view, const std::vector<std::string>& start) {
        add("_view", view);
        add("_start", start);
        std::vector<PackEntry> entries;
        for (const Pic& p : pictures) {
            auto bytes = encodePicture(p.w, p.h, std::span(reinterpret_cast<const uint8_t*>(p.px.data()), p.px.size() * 4),
                                       0xC0);
            // Built from a pair of iterators, the string keeps zero bytes of the picture data.
            entries.push_back({p.name, std::string(bytes->begin(), bytes->end()), 0, 0});
        }
        test::writeFile(dir / "qn_gra.qnd", test::archive(ArchiveFamily::Image, entries));
        e.shell.screenWidth = 640;
        e.shell.screenHeight = 480;
        e.graphics.resize(640, 480);
        if (!start_()) return false;
        BuildViewLists(e);
        frames(2);
        return true;
    }
    // Inside open() the parameter named start hides the inherited method; this wrapper gives it
    // another name.
    bool start_() { return ScriptWorld::start(); }
    // Ogg music tracks 1-3 in the game folder and the sound started.
    void withMusic() {
        // The three tracks get different tones, 400, 500 and 600, and are written before the sound
        // starts.
        for (int n = 1; n <= 3; ++n)
            test::writeFile(dir / ("qn_ogmBGM0" + std::to_string(n) + ".OGG"),
                            test::oggOf(test::sineTone(300 + 100 * n, 1.0, 8000)));
        e.config.oldVolumes = {255, 255, 255, 255, 255};
        startSound(e);
    }
    // Composes a fresh frame on each call, so the result reflects the state at that moment. The
    // index assumes a back buffer 640 pixels wide; x and y must lie on the screen.
    uint32_t pixel(int x, int y) {
        composeFrame(e);
        return e.graphics.backBuffer()[size_t(y) * 640 + size_t(x)];
    }
    // Moving is a step of its own because viewerPress takes no position: a press acts on what the
    // last move left under the pointer.
    void pointTo(int x, int y) {
        e.shell.mouseX = x, e.shell.mouseY = y;
        viewerMove(e);
    }
    void clickAt(int x, int y) {
        pointTo(x, y);
        viewerPress(e, ButtonLeft);
    }
};

// Page 1 has two sets. The first holds an entry with three variants and one with a single variant,
// the second one more entry: five names in all. The circle after EV1B is not part of the name, as
// the picture is found and marked without it.
std::vector<std::string> galleryView(bool loop) {
    std::vector<std::string> v = {"#RULE_VIEWER", ":VIEW_0", "{", "M1:600,0,640,20", "}", ":VIEW_1", "{", "TYPE:0",
                                  "SET:2", "GRA:BASE,SEL,HOV", "THM_SIZE:100,80", "1:10,10", "2:200,10", "PLATE:PLATE",
                                  "PLATE2:PLATE2", "CAPTION:10,400", "P1:0,300,50,340", "P2:60,300,110,340"};
    if (loop) v.push_back("LOOP:1");
    for (const char* l : {"}", "{", "0:THUMB,EV1A,EV1B○,EV1C", "0:THUMB,EV2A", "}", "{", "1:THUMB,EV3A", "}"})
        v.push_back(l);
    return v;
}

TEST(ExtrasViewer, AGalleryEntryWithOneOfThreeVariantsSeen) {
    ViewerWorld w;
    ASSERT_TRUE(w.open(galleryView(true), {"!G62 = 1", "@BG ev1b", "@VIEWER 1", "@SLEEP 60000"}));
    // The background shown in play was marked seen, case ignored.
    EXPECT_EQ(w.e.viewer.gallery.names.size(), 5u);
    // Flags follow the order of the names: EV1A is 0, EV1B is 1.
    EXPECT_TRUE(seenFlag(w.e, 1));
    EXPECT_EQ(readVar(w.e, uint16_t(varaddr::E + 998)), 1);
    ASSERT_EQ(w.e.game.mode, ModeViewer);
    EXPECT_EQ(w.e.vars.s[sysval::SaveControl], 2);
    const ViewerEntry& first = w.e.viewer.entries[0][0];
    // State 2 is an entry with some of its variants seen, here one of three; state 1, on the next
    // entry, is one with none seen.
    EXPECT_EQ(first.state, 2);
    EXPECT_EQ(w.e.viewer.entries[0][1].state, 1);
    // PLATE2 over the partly seen entry, PLATE over the locked one.
    EXPECT_EQ(w.pixel(20, 20), blended(kYellow));
    EXPECT_EQ(w.pixel(210, 20), blended(kGreen));
    // Outside the thumbnails the base picture is copied without the blending loss, so the plain
    // colour is expected.
    EXPECT_EQ(w.pixel(400, 200), kGrey);
    // Hover: the caption and the hover picture's rectangle (thumbnail, then PLATE2).
    w.pointTo(20, 20);
    // Entries are numbered from 1 here and 0 means none, whereas the entries array above starts at
    // 0.
    EXPECT_EQ(w.e.viewer.hovered, 1);
    // Variants seen over variants in the entry.
    EXPECT_EQ(w.e.viewer.captionText, "1 / 3");
    EXPECT_EQ(w.pixel(20, 20), blended(kYellow));
    w.pointTo(210, 20);
    EXPECT_EQ(w.e.viewer.hovered, 0) << "a locked entry is not hovered";
    EXPECT_EQ(w.e.viewer.captionText, "");
    // The current set's button comes from the selected picture.
    EXPECT_EQ(w.pixel(10, 310), kBlue);
    // The dump counts the set from 0, so the first set appears as 0 on page 1.
    EXPECT_NE(stateDumpJson(w.e).find("\"viewer\": {\"open\": 1, \"page\": 1, \"kind\": 0, \"set\": 0"),
              std::string::npos);
}

TEST(ExtrasViewer, ThePictureViewSkipsUnseenVariantsAndLoopsOrCloses) {
    for (bool loop : {true, false}) {
        ViewerWorld w;
        // GRA_ENTRY marks the picture as seen without showing it in play.
        ASSERT_TRUE(w.open(galleryView(loop), {"!G62 = 1", "@GRA_ENTRY EV1B", "@VIEWER 1", "@SLEEP 60000"}));
        w.clickAt(20, 20);
        ASSERT_TRUE(w.e.viewer.cg.open);
        EXPECT_EQ(w.e.viewer.cg.name, "EV1B") << "EV1A is not seen";
        EXPECT_EQ(w.pixel(300, 300), kCyan);
        // The press looks for the next seen variant. EV1C is unseen, so with LOOP the search comes
        // round to EV1B again; without it the view closes and its name is cleared.
        viewerPress(w.e, ButtonLeft);
        EXPECT_EQ(w.e.viewer.cg.open, loop) << loop;
        EXPECT_EQ(w.e.viewer.cg.name, loop ? "EV1B" : "");
        if (loop) {
            viewerPress(w.e, ButtonRight);
            EXPECT_FALSE(w.e.viewer.cg.open);
        }
        EXPECT_EQ(w.e.game.mode, ModeViewer) << "only the view was closed";
    }
}

// 120 variants on one page, `seenCount` of them seen.
std::vector<std::string> completionView(const std::string& perNum, bool totalPosition) {
    // perNum is either a number or the name of a digit strip, and totalPosition adds a second
    // place for the total. All 120 variants, P0 to P119, belong to a single entry.
    std::vector<std::string> v = {"#RULE_VIEWER", ":VIEW_0", "{", "}", ":VIEW_1", "{", "TYPE:0", "SET:1",
                                  "GRA:BASE,SEL", "1:0,0", "PER_NUM:" + perNum, "PER_POS:300,200"};
    if (totalPosition) v.push_back("PER_MPOS:300,250");
    v.push_back("}");
    v.push_back("{");
    std::string line = "1:THUMB";
    for (int k = 0; k < 120; ++k) line += ",P" + std::to_string(k);
    v.push_back(line);
    v.push_back("}");
    return v;
}

// Has to run after open(), which builds the lists of names, and before OpenViewer, which takes the
// page's counts. The small p also relies on names matching in any case.
void markSeen(Engine& e, int count) {
    for (int k = 0; k < count; ++k) registerSeenPicture(e, "p" + std::to_string(k));
}

TEST(ExtrasViewer, ThirtySevenOfOneHundredTwentyBlendsPercentThirty) {
    ViewerWorld w;
    ASSERT_TRUE(w.open(completionView("100", false), {"!G62 = 1", "@SLEEP 60000"}));
    markSeen(w.e, 37);
    OpenViewer(w.e, 1);
    ASSERT_EQ(w.e.game.mode, ModeViewer);
    // 37 of 120 is 30.8 percent, cut to 30, which selects PERCENT030. That picture is 10 pixels
    // wide and starts at x 300, so x 305 lies inside it and x 311 shows the base.
    EXPECT_EQ(w.e.viewer.pageSeen, 37);
    EXPECT_EQ(w.e.viewer.pageTotal, 120);
    EXPECT_EQ(w.pixel(305, 205), blended(kMagenta));
    EXPECT_EQ(w.pixel(311, 205), kGrey);
}

TEST(ExtrasViewer, DigitStripsWithAndWithoutTheTotalPosition) {
    // Digit d is drawn in colour d + 1; places left blank show the base.
    const struct {
        // Without a total position the strip shows the percentage: 37 of 120 gives a blank, 3 and
        // 0. With one it shows the count itself, 7, and the total 120 at the second place.
        bool totalPosition;
        int seen;
        std::vector<std::pair<int, uint32_t>> row200, row250; // x -> colour
    } cases[] = {
        {false, 37, {{300, kGrey}, {308, 0xFF000004}, {316, 0xFF000001}}, {{300, kGrey}}},
        {true, 7, {{300, kGrey}, {308, kGrey}, {316, 0xFF000008}}, {{300, 0xFF000002}, {308, 0xFF000003}, {316, 0xFF000001}}},
    };
    for (const auto& c : cases) {
        ViewerWorld w;
        ASSERT_TRUE(w.open(completionView("DIGITS", c.totalPosition), {"!G62 = 1", "@SLEEP 60000"}));
        markSeen(w.e, c.seen);
        OpenViewer(w.e, 1);
        ASSERT_EQ(w.e.game.mode, ModeViewer);
        // Each digit is 8 pixels wide; two pixels in and three down is well inside it.
        for (const auto& [x, colour] : c.row200) EXPECT_EQ(w.pixel(x + 2, 203), colour) << x << " seen " << c.seen;
        for (const auto& [x, colour] : c.row250) EXPECT_EQ(w.pixel(x + 2, 253), colour) << x << " seen " << c.seen;
    }
}

// TRACKS lists three titles for the buttons shared by the pages, and TR_LIMITED keeps track 1
// locked until E10 is set. Page 1 is a plain gallery for stepping through the titles, page 2 the
// music room with one entry for each track.
const std::vector<std::string> kMusicView = {
    "#RULE_VIEWER", ":VIEW_0", "{", "TRACKS:0,0,T1,T2,T3", "TR_LIMITED:1,10", "TR_NEXT:600,0,640,20",
    "TR_PREV:600,20,640,40", "PLAY:600,40,640,60", "PAUSE:600,60,640,80", "}",
    ":VIEW_1", "{", "TYPE:0", "SET:1", "GRA:BASE,SEL", "}", "{", "}",
    ":VIEW_2", "{", "TYPE:3", "GRA:BASE,SEL", "THM_SIZE:50,50", "1:0,100", "2:0,200", "3:0,300", "NEXT:100,0,150,50", "}"};

TEST(ExtrasViewer, TitleStepsPassOverLockedTracksAndStopWhenAllAreLocked) {
    ViewerWorld w;
    ASSERT_TRUE(w.open(kMusicView, {"!G62 = 1", "@VIEWER 1", "@SLEEP 60000"}));
    ASSERT_EQ(w.e.game.mode, ModeViewer);
    std::vector<int> tracks;
    for (int k = 0; k < 4; ++k) {
        w.clickAt(610, 5);
        // From track 3 the next step would wrap to track 1, which is locked, so it goes on to 2.
        tracks.push_back(w.e.viewer.track);
    }
    EXPECT_EQ(tracks, (std::vector<int>{2, 3, 2, 3})) << "track 1 is locked without E10";
    w.clickAt(610, 25);
    EXPECT_EQ(w.e.viewer.track, 2);
    // With no title left to land on, the search has to end by itself instead of going round for
    // ever; it leaves track 0.
    w.e.viewer.locked.fill(true);
    w.clickAt(610, 5);
    EXPECT_EQ(w.e.viewer.track, 0);
    EXPECT_EQ(w.e.sound.musicRequest, 0) << "every title locked: the music stops";
}

TEST(ExtrasViewer, TheMusicRoomPlaysTracksAndPlayWhilePlayingStops) {
    ViewerWorld w;
    w.withMusic();
    ASSERT_TRUE(w.open(kMusicView, {"!G62 = 1", "@VIEWER 2", "@SLEEP 60000"}));
    ASSERT_EQ(w.e.viewer.kind, ViewMusic);
    // This point lies in the entry at 0,200, so track 2 is asked for directly rather than by
    // stepping.
    w.clickAt(10, 210);
    EXPECT_EQ(w.e.viewer.track, 2);
    // The stream state is 1 while playing, 0 when stopped and 2 when held by PAUSE.
    EXPECT_EQ(musicStreamState(w.e), 1);
    EXPECT_EQ(w.e.sound.musicNumber, 2);
    w.clickAt(610, 45);
    EXPECT_EQ(musicStreamState(w.e), 0) << "PLAY while playing stops";
    w.clickAt(610, 45);
    EXPECT_EQ(musicStreamState(w.e), 1);
    EXPECT_EQ(w.e.viewer.track, 2);
    // PAUSE holds the music and resumes it; PLAY resumes held music too.
    w.clickAt(610, 65);
    EXPECT_EQ(musicStreamState(w.e), 2);
    w.clickAt(610, 65);
    EXPECT_EQ(musicStreamState(w.e), 1);
    w.clickAt(610, 65);
    w.clickAt(610, 45);
    EXPECT_EQ(musicStreamState(w.e), 1);
    EXPECT_EQ(w.e.sound.musicNumber, 2);
    // NEXT wraps without regard to locks.
    w.clickAt(110, 10);
    w.clickAt(110, 10);
    // Two steps go from 2 to 3 and then to 1. Track 1 is still locked, but the page's own NEXT
    // does not ask, unlike the title buttons.
    EXPECT_EQ(w.e.viewer.track, 1);
}

TEST(ExtrasViewer, ARecollectionRunsAsACallAndReopensItsPageAndSet) {
    ViewerWorld w;
    // OTHER stands before SCENE, so a start at the top of the script instead of at the label would
    // set V5.
    w.add("MEMO", {":OTHER", "!V5 = 9", ":SCENE", "!V1 = 5", "@RETURN"});
    // The first of the two sets is empty and the entries are in the second. An entry line gives
    // the unlocking E flag, the script with an optional label, and the caption.
    const std::vector<std::string> view = {"#RULE_VIEWER", ":VIEW_0", "{", "}", ":VIEW_3", "{", "TYPE:1", "SET:2",
                                           "THM_SIZE:100,50", "1:0,0", "2:0,100", "}", "{", "}", "{",
                                           "1:20,MEMO.SCENE,FIRST", "2:21,MEMO,SECOND", "}"};
    ASSERT_TRUE(w.open(view, {"!G62 = 1", "!E20 = 1", "@VIEWER 3", "!V2 = 4", "@SLEEP 60000"}));
    ASSERT_EQ(w.e.game.mode, ModeViewer);
    viewerPress(w.e, 0);
    w.e.viewer.set = 1; // as the set button would
    // The page's last set is recorded along with the current one, since the page must come back on
    // set 1 after the recollection.
    w.e.viewer.lastSets[3] = 1;
    w.pointTo(10, 110);
    EXPECT_EQ(w.e.viewer.hovered, 0) << "entry 2 is locked (E21)";
    w.pointTo(10, 10);
    EXPECT_EQ(w.e.viewer.captionText, "FIRST");
    viewerPress(w.e, ButtonLeft);
    EXPECT_EQ(w.e.game.mode, ModePlay);
    EXPECT_EQ(w.e.vars.s[sysval::PlayKind], PlayRecollection);
    // The scene runs as a call, so the RETURN at its end leads back to the viewer instead of
    // ending the play.
    EXPECT_EQ(w.e.interp.callDepth, 1);
    EXPECT_TRUE(w.e.platform.menuBar().contains(menu_label::EndRecollection)) << "the menu bar can end it";
    // Long enough for the scene to run to its RETURN and for the page to open again.
    w.frames(3);
    EXPECT_EQ(w.V(1), 5);
    EXPECT_EQ(w.V(5), 0) << "the label was jumped to";
    EXPECT_EQ(w.e.game.mode, ModeViewer);
    EXPECT_EQ(w.e.viewer.page, 3);
    EXPECT_EQ(w.e.viewer.set, 1);
    EXPECT_EQ(w.e.vars.s[sysval::PlayKind], PlayTitle);
    EXPECT_EQ(w.e.interp.callDepth, 0);
    EXPECT_EQ(w.V(2), 0) << "the title script waits under the viewer";
    EXPECT_FALSE(w.e.platform.menuBar().contains(menu_label::EndRecollection));
}

const std::vector<std::string> kScrollView = {
    "#RULE_VIEWER", ":VIEW_0", "{", "}", ":VIEW_1", "{", "TYPE:4", "SET:1", "SCROLL:1", "GRA:Stage,BASE",
    "CHARA:Tall,TALL", "HIDE:600,200,640,240", "}", "{", "}"};

TEST(ExtrasViewer, ATallFigureScrollsByTheEdgesTheDragAndTheWheel) {
    ViewerWorld w;
    ASSERT_TRUE(w.open(kScrollView, {"!G62 = 1", "@VIEWER 1", "@SLEEP 60000"}));
    ASSERT_EQ(w.e.game.mode, ModeViewer);
    // A reference into the viewer's state, so every later check sees the current offset.
    const CharViewState& s = w.e.viewer.chars;
    ASSERT_EQ(s.spriteHeight, 1000);
    const int x = w.e.layers.sprites[0].leftX + 50;
    EXPECT_EQ(w.pixel(x, 100), kRedPixel) << "the top of the figure";
    // A click near the lower edge goes straight to the end of the figure. The offset is negative
    // there: 480 - 1000 = -520.
    w.clickAt(x, 470);
    EXPECT_EQ(w.e.viewer.hovered, 135);
    EXPECT_EQ(s.scrollOffset, 480 - 1000);
    // At offset -520 screen row 100 shows row 620 of the figure, in the blue half.
    EXPECT_EQ(w.pixel(x, 100), kBluePixel);
    w.clickAt(x, 50);
    EXPECT_EQ(s.scrollOffset, 0);
    // The drag: pressed, moved past five pixels, the offset follows the
    // pointer over the screen's height; the release ends it.
    w.clickAt(x, 240);
    EXPECT_EQ(s.scrollState, ScrollPressed);
    // Four pixels from the press at 240 is still a click, so neither the state nor the offset may
    // change.
    w.pointTo(x, 244);
    EXPECT_EQ(s.scrollState, ScrollPressed);
    EXPECT_EQ(s.scrollOffset, 0);
    w.pointTo(x, 100);
    EXPECT_EQ(s.scrollState, ScrollDragging);
    // The offset grows with the distance from the bottom of the screen. At y 100 that is 380 x
    // 1000 / 480 = 791, and 791 x -520 / 1000 gives -411. The order of the whole number divisions
    // matters to the result.
    EXPECT_EQ(s.scrollOffset, (480 - 100) * 1000 / 480 * (480 - 1000) / 1000);
    w.pointTo(x, -50);
    EXPECT_EQ(s.scrollOffset, 480 - 1000) << "the pointer is held to the screen";
    viewerRelease(w.e, ButtonLeft);
    EXPECT_EQ(s.scrollState, ScrollNone);
    // The wheel: towards the player down the figure, away back up, within it.
    const struct {
        // A step is 100 pixels, starting from the -520 the drag left. Two steps back from -420
        // would reach -620 and are held at -520; one step on from -20 would reach 80 and is held
        // at 0.
        int steps, offset;
    } wheel[] = {{1, -420}, {1, -320}, {-1, -420}, {-2, -520}, {5, -20}, {1, 0}};
    for (const auto& c : wheel) {
        w.e.shell.wheel = c.steps;
        viewerWheel(w.e);
        EXPECT_EQ(s.scrollOffset, c.offset) << c.steps;
    }
    // Hidden, a left click scrolls on and the page buttons are out of reach;
    // a right click shows the interface again.
    w.clickAt(610, 210);
    ASSERT_TRUE(w.e.viewer.hidden);
    // The same edge scrolling works while the interface is hidden: the offset was 0 after the
    // wheel and goes to the end.
    w.clickAt(610, 470);
    EXPECT_EQ(w.e.viewer.hovered, 135);
    EXPECT_TRUE(w.e.viewer.hidden);
    EXPECT_EQ(s.scrollOffset, 480 - 1000);
    w.pointTo(610, 210);
    EXPECT_EQ(w.e.viewer.hovered, 136) << "HIDE is out of reach";
    // While hidden the right click is used up by showing the interface, so the viewer itself stays
    // open.
    viewerPress(w.e, ButtonRight);
    EXPECT_FALSE(w.e.viewer.hidden);
    EXPECT_EQ(w.e.game.mode, ModeViewer);
}

// After every graphic was lost (MEMCLR, a failed draw) the page draws the
// same picture again.
TEST(ExtrasViewer, PagesDrawTheSameAfterTheGraphicsAreRebuilt) {
    for (const auto& view : {galleryView(false), kScrollView}) {
        ViewerWorld w;
        ASSERT_TRUE(w.open(view, {"!G62 = 1", "@BG ev1b", "@VIEWER 1", "@SLEEP 60000"}));
        ASSERT_EQ(w.e.game.mode, ModeViewer);
        // On the gallery page this hovers an entry, so the rebuilt frame must bring back the hover
        // drawing as well.
        w.pointTo(20, 20);
        for (int k = 0; k < 20; ++k) composeFrame(w.e);
        // A copy, because composing the next frame overwrites the buffer.
        const std::vector<uint32_t> before(w.e.graphics.backBuffer(), w.e.graphics.backBuffer() + 640 * 480);
        rebuildAllGraphics(w.e);
        composeFrame(w.e);
        const std::vector<uint32_t> after(w.e.graphics.backBuffer(), w.e.graphics.backBuffer() + 640 * 480);
        // Two black frames would also be equal; finding the base colour shows that the page was
        // really drawn.
        EXPECT_NE(std::count(before.begin(), before.end(), kGrey), 0);
        // Compared as one truth value, so a failure does not print the pixels.
        EXPECT_TRUE(before == after) << w.e.viewer.kind;
    }
}

// However the recollection ends, the title script goes on after its
// viewer command once the viewer closes, not at a place of the replayed
// script's code.
TEST(ExtrasViewer, TheTitleScriptGoesOnAfterTheViewerWhenARecollectionEnds) {
    for (const char* ending : {"@RETURN", "@EXIT_KAISO", "@JMP OTHER"}) {
        ViewerWorld w;
        // The extra assignments make this script's code longer, so that a position left over from
        // it would not match the place after the title script's viewer command.
        w.add("MEMO", {"!V1 = 5", "!V6 = 1", "!V6 = 2", "!V6 = 3", ending});
        w.add("OTHER", {"!V7 = 1", "@RETURN"});
        const std::vector<std::string> view = {"#RULE_VIEWER", ":VIEW_0", "{", "}", ":VIEW_1", "{", "TYPE:1",
                                               "SET:1", "THM_SIZE:100,50", "1:0,0", "}", "{", "1:20,MEMO,ONE", "}"};
        // V2 and V3 follow the viewer command and show that the title script resumed right there.
        // The loop at IDLE keeps it running for the rest of the test.
        ASSERT_TRUE(w.open(view, {"!G62 = 1", "!E20 = 1", "@VIEWER 1", "!V2 = 4", "!V3 = 5", ":IDLE", "@SLEEP 60000", "@GO IDLE"}));
        w.clickAt(10, 10);
        w.frames(3);
        ASSERT_EQ(w.e.game.mode, ModeViewer) << ending;
        EXPECT_EQ(w.V(1), 5) << ending;
        EXPECT_EQ(w.V(7), 0) << ending << ": a jump ends the recollection";
        // Only this press closes the viewer and lets the title script go on; until then it waits.
        viewerPress(w.e, ButtonRight);
        w.frames(3);
        EXPECT_FALSE(w.e.viewer.open) << ending;
        EXPECT_EQ(w.errors(), 0) << ending;
        EXPECT_EQ(w.V(2), 4) << ending;
        EXPECT_EQ(w.V(3), 5) << ending;
        EXPECT_EQ(w.e.interp.scriptName, "_START") << ending;
    }
}

TEST(ExtrasViewer, PagesThatCannotOpenLeaveThePlayAsItWas) {
    // In turn: a section for page 1 but no general section, a general section without page 1, and
    // no sections at all.
    const std::vector<std::vector<std::string>> views = {
        {"#RULE_VIEWER", ":VIEW_1", "{", "TYPE:0", "}"},
        {"#RULE_VIEWER", ":VIEW_0", "{", "}", ":VIEW_2", "{", "TYPE:0", "}"},
        {"#RULE_VIEWER"},
    };
    for (const auto& view : views) {
        ViewerWorld w;
        ASSERT_TRUE(w.open(view, {"!G62 = 1", "@VIEWER 1", "!V3 = 1", "@SLEEP 60000"}));
        EXPECT_EQ(w.e.game.mode, ModePlay);
        // The command after VIEWER ran, so a page that cannot open does not leave the script
        // waiting.
        EXPECT_EQ(w.V(3), 1);
        EXPECT_FALSE(w.e.viewer.open);
    }
    // Missing pictures, unknown keys, empty fields and huge counts: the page
    // opens and draws nothing it cannot.
    ViewerWorld w;
    ASSERT_TRUE(w.open({"#RULE_VIEWER", ":VIEW_0", "{", "WHAT:1", "}", ":VIEW_1", "{", "TYPE:0", "SET:99999",
                        "GRA:NONE,,", "THM_SIZE:,", "1:,", "}", "{", "0:,,", "}"},
                       {"!G62 = 1", "@VIEWER 1", "@SLEEP 60000"}));
    EXPECT_EQ(w.e.game.mode, ModeViewer);
    // With no base picture to draw, the screen stays opaque black.
    EXPECT_EQ(w.pixel(5, 5), 0xFF000000u);
    w.clickAt(5, 5);
    // Even a page with nothing on it closes in the usual way and returns to play.
    viewerPress(w.e, ButtonRight);
    EXPECT_EQ(w.e.game.mode, ModePlay);
}

} // namespace
} // namespace qarn
