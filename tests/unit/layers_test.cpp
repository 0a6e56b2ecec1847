// The layer operations on an engine with a small image archive: sets,
// names with symbols, costume substitution and the group draw order,
// checked on the composed back buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <vector>

#include "platform/graphics/png_writer.h"
#include "platform/text_encoding.h"
#include "presentation/composition.h"
#include "presentation/image_store.h"
#include "presentation/layers.h"
#include "resources/archives.h"
#include "resources/picture_codec.h"
#include "script/command_table.h"
#include "script/system_values.h"
#include "support/game_fixture.h"
#include "support/test_engine.h"

namespace qarn {
namespace {

struct Picture {
    const char* name;
    int width, height;
    uint32_t bgra;
};

// An engine with a 640 x 480 screen and an image archive of opaque
// one-colour pictures.
struct LayerEngine {
    test::TempDir dir;
    test::TestEngine t;
    Engine& e = *t;
    explicit LayerEngine(std::initializer_list<Picture> pictures) {
        std::vector<PackEntry> entries;
        for (const Picture& p : pictures) {
            std::vector<uint32_t> px(size_t(p.width) * size_t(p.height), p.bgra);
            auto bytes = encodePicture(p.width, p.height,
                                       std::span(reinterpret_cast<const uint8_t*>(px.data()), px.size() * 4), 0xC0);
            entries.push_back({p.name, std::string(bytes->begin(), bytes->end()), 0, 0});
        }
        test::writeFile(dir / "qn_gra.qnd", test::archive(ArchiveFamily::Image, entries));
        test::writeFile(dir / "qn_scr.qnd", test::archive(ArchiveFamily::Script, {}));
        e.folders.game.setRoot(dir.path());
        EXPECT_EQ(mountArchives(e.archives, e.folders.game, ""), 0);
        e.shell.screenWidth = 640;
        e.shell.screenHeight = 480;
        e.graphics.resize(640, 480);
        resetGroupLayout(e);
    }
    uint32_t pixel(int x, int y) {
        composeFrame(e);
        return e.graphics.backBuffer()[size_t(y) * 640 + size_t(x)];
    }
};

constexpr uint32_t kRed = 0xFFC80000, kGreen = 0xFF00C800, kBlue = 0xFF0000C8, kBlack = 0xFF000000;

TEST(GroupDrawOrder, FollowsThePatternTable) {
    const struct {
        int n, pattern;
        std::vector<int> order;
    } cases[] = {
        {3, 3, {2, 1, 0}},       {3, 0, {0, 2, 1}},       {5, 0, {0, 4, 1, 3, 2}}, {5, 1, {0, 4, 3, 2, 1}},
        {4, 2, {0, 3, 1, 2}},    {2, 1, {1, 0}},          {3, 5, {0, 1, 2}},       {5, 9, {0, 1, 2, 3, 4}},
        {1, 3, {0}},
    };
    for (const auto& c : cases) {
        std::vector<int> got;
        for (int k = 0; k < c.n; ++k) got.push_back(groupDrawSlot(c.n, c.pattern, k));
        EXPECT_EQ(got, c.order) << c.n << " in pattern " << c.pattern;
    }
}

TEST(GroupDrawOrder, PatternThreeDrawsRightToLeft) {
    LayerEngine g({{"WIDE", 400, 40, kRed}, {"MID", 400, 40, kGreen}, {"NARROW", 400, 40, kBlue}});
    // Three wide bodies at centres 0, 320, 640 overlap around x = 150 (slots 0
    // and 1) and x = 500 (slots 1 and 2).
    showSpriteGroup(g.e, {"WIDE", "MID", "NARROW"}, -1);
    g.e.vars.s[sysval::DrawPattern] = 3; // 2, 1, 0: slot 0 in front
    EXPECT_EQ(g.pixel(150, 460), kRed);
    EXPECT_EQ(g.pixel(500, 460), kGreen);
    g.e.vars.s[sysval::DrawPattern] = 5; // slot order: slot 2 in front
    EXPECT_EQ(g.pixel(150, 460), kGreen);
    EXPECT_EQ(g.pixel(500, 460), kBlue);
}

TEST(SpriteSets, OneNumberOnTheBodyLineMovesItDown) {
    LayerEngine g({{"BODY", 40, 40, kRed}, {"EYES", 10, 10, kGreen}});
    g.e.sets.spriteSets = {"#GIRL", "BODY,12", "EYES,5,6", "#OTHER", "BODY"};
    showSpriteGroup(g.e, {"#girl"}, -1);
    const SpriteSlot& s = g.e.layers.sprites[0];
    EXPECT_EQ(s.partCount, 2);
    EXPECT_EQ(s.leftX, 300);
    EXPECT_EQ(s.topY, 480 - 40 + 12);
    EXPECT_EQ(g.pixel(300, 452), kRed);
    EXPECT_EQ(g.pixel(300, 451), kBlack);
    EXPECT_EQ(g.pixel(305, 458), kGreen);
    EXPECT_EQ(g.pixel(304, 458), kRed);
}

TEST(SpriteSets, MissingSetsAndSymbolsLeaveTheSlotEmpty) {
    LayerEngine g({{"BODY", 40, 40, kRed}});
    const struct {
        const char* name;
        int parts;
    } cases[] = {
        {"BODY@ANGRY", 1}, // the part after '@' names a symbol
        {"@BODY", 0},      // '@' first: not split, no such picture
        {"BODY@", 0},      // '@' last: not split
        {"#NOSET", 0},
    };
    for (const auto& c : cases) {
        showSpriteGroup(g.e, {c.name}, -1);
        EXPECT_EQ(g.e.layers.sprites[0].partCount, c.parts) << c.name;
        EXPECT_EQ(g.pixel(320, 460), c.parts ? kRed : kBlack) << c.name;
    }
    EXPECT_GE(g.e.scriptErrors.count, 3);
}

TEST(BackgroundSets, PartsAreDrawnAtTheirPositions) {
    LayerEngine g({{"ROOM", 640, 480, kBlue}, {"LAMP", 10, 10, kGreen}});
    g.e.sets.backgroundSets = {"#ROOM1", "ROOM", "", "LAMP,100,20"};
    showBackground(g.e, "#room1", -1, false);
    EXPECT_EQ(g.e.layers.background.partCount, 1);
    EXPECT_EQ(g.pixel(105, 25), kGreen);
    EXPECT_EQ(g.pixel(99, 25), kBlue);
    // A set with a missing part ends the command: the part list stays as far as it got.
    g.e.sets.backgroundSets = {"#ROOM2", "ROOM", "NOLAMP"};
    showBackground(g.e, "#ROOM2", -1, false);
    EXPECT_EQ(g.e.layers.background.partCount, 0);
    EXPECT_EQ(g.pixel(105, 25), kBlue);
}

TEST(LayerRebuild, EveryLayerComesBackAfterAllGraphicsAreRebuilt) {
    LayerEngine g({{"BODY", 40, 40, kRed}, {"THING", 20, 20, kGreen}, {"ROOM", 640, 480, kBlue}});
    const struct {
        const char* what;
        void (*show)(Engine&);
    } cases[] = {
        {"group", [](Engine& e) { showSpriteGroup(e, {"BODY"}, -1); }},
        {"single", [](Engine& e) {
             showCharacter(e, 20, "BODY", 100, 0);
             positionSprite(e, 20, 320, 0, 0);
             setSpriteAlpha(e, 20, 128);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* background : {"ROOM", "S0F0", ""}) { // "" keeps the picture
            showBackground(g.e, background, -1, true);
            c.show(g.e);
            setObject(g.e, 3, "THING", 10, 10, 0);
            showOverlay(g.e, "S00F8", -1);
            const uint32_t* back = g.e.graphics.backBuffer();
            const uint32_t sprite = g.pixel(320, 460), object = g.pixel(15, 15), elsewhere = g.pixel(600, 100);
            ASSERT_NE(sprite, elsewhere);
            ASSERT_NE(object, elsewhere);
            const std::vector<uint32_t> before(back, back + 640 * 480);
            rebuildAllGraphics(g.e);
            composeFrame(g.e);
            EXPECT_TRUE(std::equal(before.begin(), before.end(), g.e.graphics.backBuffer())) << background;
            clearAllSprites(g.e);
        }
    }
}

TEST(LayerRebuild, AFailedProbeDrawRebuildsTheGraphicsAndTheFrameIsUnchanged) {
    const struct {
        const char* what;
        void (*show)(Engine&);
    } cases[] = {
        {"background set, group, object, overlay, face", [](Engine& e) {
             e.sets.spriteSets = {"#GIRL", "BODY", "LAMP,5,6"};
             showBackground(e, "#ROOM1", -1, false);
             showSpriteGroup(e, {"#GIRL", "BODY"}, -1);
             setGroupBrightness(e, BringFast, {255, 100});
             setObject(e, 3, "THING", 10, 10, 0);
             showOverlay(e, "S00F8", -1);
             showFace(e, "THING", -1);
         }},
        {"zoomed background, single sprites", [](Engine& e) {
             zoomBackground(e, 1500, 0, 0, 0);
             showBackground(e, "#ROOM1", -1, false);
             showCharacter(e, 20, "BODY", 200, -50);
             setSpriteZoom(e, 20, 150);
             showCharacter(e, 2, "THING", 400, 0);
             setSpriteAlpha(e, 2, 90);
         }},
        {"a set sprite in the middle of its move, half transparent", [](Engine& e) {
             e.sets.spriteSets = {"#GIRL", "BODY", "LAMP,5,6"};
             showBackground(e, "ROOM", -1, false);
             showSpriteGroup(e, {"#GIRL"}, -1);
             e.layers.sprites[0].groupAlpha = 128 * 256;
             e.layers.movingSlot = 0;
             composeMovingSprite(e);
             setObject(e, 3, "THING", 10, 10, 0);
         }},
        {"zoom switched off, drawn zoomed until the next background", [](Engine& e) {
             zoomBackground(e, 2000, 0, 0, 0);
             showBackground(e, "#ROOM1", -1, false);
             zoomBackground(e, 0, 0, 0, 0);
             showSpriteGroup(e, {"BODY"}, -1);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LayerEngine g({{"BODY", 40, 40, kRed}, {"THING", 20, 20, kGreen}, {"ROOM", 640, 480, kBlue},
                       {"LAMP", 10, 10, kGreen}});
        g.e.sets.backgroundSets = {"#ROOM1", "ROOM", "LAMP,300,200"};
        rebuildAllGraphics(g.e, false); // as at start-up: the probe graphic
        c.show(g.e);
        g.e.shell.frameStartMs += 1000; // any change has ended
        composeFrame(g.e);
        const uint32_t* back = g.e.graphics.backBuffer();
        const std::vector<uint32_t> before(back, back + 640 * 480);
        ASSERT_GE(std::set<uint32_t>(before.begin(), before.end()).size(), 4u) << "the layers are drawn";
        // The graphics device goes: every graphic handle is invalid now.
        g.e.graphics.deleteAllGraphics();
        for (int frame = 0; frame < 2; ++frame) {
            composeFrame(g.e);
            EXPECT_TRUE(std::equal(before.begin(), before.end(), g.e.graphics.backBuffer())) << "frame " << frame;
        }
        int w = 0, h = 0;
        EXPECT_EQ(g.e.graphics.graphicSize(g.e.imageStore.probeGraphic, w, h), 0) << "a new probe graphic";
    }
}

// The drawing library's draw brightness on one channel: div255(c x b).
constexpr uint32_t dimmed(uint32_t bgra, int b) {
    uint32_t out = bgra & 0xFF000000u;
    for (int shift : {0, 8, 16}) {
        const uint32_t t = (bgra >> shift & 0xFF) * uint32_t(b) + 128;
        out |= ((t + (t >> 8)) >> 8) << shift;
    }
    return out;
}

TEST(GroupBrightness, EachPositionChangesOverTheTimeOfItsSpeed) {
    const struct {
        int speed;
        bool skip;
        std::vector<int> levels;
        std::vector<std::pair<int, std::array<int, 3>>> at; // ms after BRING: positions 0..2
    } cases[] = {
        {BringNormal, false, {128}, {{0, {255, 255, 255}}, {160, {192, 255, 255}}, {320, {128, 255, 255}},
                                     {5000, {128, 255, 255}}}},
        {BringFast, false, {0, 200, 255}, {{80, {128, 228, 255}}, {160, {0, 200, 255}}}},
        {BringSlow, false, {55, 55}, {{320, {155, 155, 255}}, {639, {56, 56, 255}}, {640, {55, 55, 255}}}},
        {BringSlow, true, {55}, {{0, {55, 255, 255}}}}, // skip mode: at once
        {7, false, {0}, {{320, {128, 255, 255}}}},      // a speed past 2 is slow
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << " skip " << c.skip);
        LayerEngine g({{"BODY", 40, 40, kRed}});
        showSpriteGroup(g.e, {"BODY", "BODY", "BODY"}, -1); // centres 0, 320, 640
        g.e.message.skip = c.skip;
        g.e.shell.frameStartMs = 1000;
        setGroupBrightness(g.e, c.speed, c.levels);
        for (const auto& [ms, levels] : c.at) {
            g.e.shell.frameStartMs = 1000 + ms;
            for (int q = 0; q < 3; ++q) EXPECT_EQ(groupBrightness(g.e, q), levels[size_t(q)]) << ms << " ms, " << q;
            EXPECT_EQ(g.pixel(320, 460), dimmed(kRed, levels[1])) << ms << " ms";
            EXPECT_EQ(g.pixel(10, 460), dimmed(kRed, levels[0])) << ms << " ms";
        }
    }
}

TEST(GroupBrightness, StartsFromWhatIsShownAndLastsUntilTheGroupIsCleared) {
    LayerEngine g({{"BODY", 40, 40, kRed}, {"EYES", 10, 10, kGreen}, {"ROOM", 640, 480, kBlue}});
    g.e.sets.spriteSets = {"#GIRL", "BODY", "EYES,5,6"};
    showSpriteGroup(g.e, {"#GIRL", "BODY"}, -1); // centres 120 and 520
    g.e.shell.frameStartMs = 1000;
    setGroupBrightness(g.e, BringNormal, {55, 200});
    g.e.shell.frameStartMs = 1160; // halfway: 155 and 227
    setGroupBrightness(g.e, BringFast, {});  // no numbers: every position back to 255
    EXPECT_EQ(groupBrightness(g.e, 0), 155);
    g.e.shell.frameStartMs = 1240;
    EXPECT_EQ(groupBrightness(g.e, 0), 205);
    EXPECT_EQ(groupBrightness(g.e, 1), 241);
    EXPECT_EQ(groupBrightnessMsLeft(g.e), 80);
    g.e.shell.frameStartMs = 2000;
    setGroupBrightness(g.e, BringFast, {90});
    g.e.shell.frameStartMs = 3000;
    // The parts of a set take the brightness with the body.
    EXPECT_EQ(g.pixel(100, 440), dimmed(kRed, 90));
    EXPECT_EQ(g.pixel(105, 446), dimmed(kGreen, 90));
    EXPECT_EQ(g.pixel(520, 460), kRed);
    // A new group keeps it, and so does the rebuild.
    showSpriteGroup(g.e, {"BODY", "-"}, -1);
    EXPECT_EQ(g.pixel(120, 460), dimmed(kRed, 90));
    rebuildAllGraphics(g.e);
    EXPECT_EQ(g.pixel(120, 460), dimmed(kRed, 90));
    // Single sprites are not part of the group and stay fully lit.
    showCharacter(g.e, 0, "BODY", 120, 0);
    EXPECT_EQ(g.pixel(120, 460), kRed);
    // Clearing the sprites lights the next group fully.
    clearSprites(g.e, -1);
    EXPECT_EQ(groupBrightness(g.e, 0), 255);
    showSpriteGroup(g.e, {"BODY"}, -1); // at 120, where CHAR 0 put the layout of a group of one
    EXPECT_EQ(g.pixel(120, 460), kRed);
}

TEST(SpriteGroup, OneNameChangedAndTheGroupShownAgain) {
    LayerEngine g({{"A", 40, 40, kRed}, {"B", 40, 40, kGreen}, {"C", 40, 40, kBlue}});
    showSpriteGroup(g.e, {"A", "B"}, -1); // centres 120 and 520
    setGroupSpriteName(g.e, 1, "c");
    EXPECT_EQ(g.pixel(520, 460), kGreen); // the name alone changes nothing on the screen
    showSpriteGroupAgain(g.e, -1);
    EXPECT_EQ(g.pixel(120, 460), kRed);
    EXPECT_EQ(g.pixel(520, 460), kBlue);
    // With the group cleared the named slots come back.
    clearSprites(g.e, -1);
    EXPECT_EQ(g.pixel(120, 460), kBlack);
    setGroupSpriteName(g.e, 0, "B");
    showSpriteGroupAgain(g.e, -1);
    EXPECT_EQ(g.e.layers.spriteCount, 2);
    EXPECT_EQ(g.pixel(120, 460), kGreen);
    EXPECT_EQ(g.pixel(520, 460), kBlue);
}

TEST(FacePicture, PlacedByTheAlignmentAndDrawnWithItsPart) {
    LayerEngine g({{"FACE", 40, 30, kRed}, {"MOUTH", 4, 4, kGreen}});
    g.e.config.faceBaseX = 100;
    g.e.config.faceBaseY = 120;
    g.e.sets.spriteSets = {"#FACE1", "FACE,10,5", "MOUTH,3,2"};
    g.e.vars.s[sysval::WindowSetting] = 1; // the face is drawn with the message window
    const struct {
        int alignX, alignY;
        const char* name;
        int x, y;
    } cases[] = {
        {0, 0, "FACE", 100, 90},   {1, 1, "FACE", 80, 120},  {2, 0, "FACE", 60, 90},
        {0, 0, "#FACE1", 110, 95}, {1, 1, "#FACE1", 90, 110}, {2, 2, "#FACE1", 70, -115},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g.e.config.faceAlignX = uint8_t(c.alignX);
        g.e.config.faceAlignY = uint8_t(c.alignY);
        g.e.layers.face.y = 0;
        showFace(g.e, c.name, -1);
        EXPECT_EQ(g.e.layers.face.x, c.x);
        EXPECT_EQ(g.e.layers.face.y, c.y);
        if (c.y >= 0) {
            EXPECT_EQ(g.pixel(c.x, c.y), kRed);
            EXPECT_EQ(g.pixel(c.x - 1, c.y), kBlack);
        }
    }
    EXPECT_EQ(g.e.layers.face.layerCount, 2);
    g.e.config.faceAlignX = g.e.config.faceAlignY = 0;
    showFace(g.e, "#FACE1", -1);
    EXPECT_EQ(g.pixel(110 + 3, 95 + 2), kGreen);
    showFace(g.e, "", -1);
    EXPECT_EQ(g.e.layers.face.layerCount, 0);
    EXPECT_EQ(g.pixel(110, 95), kBlack);
}

TEST(Moves, RunTheirFramesAndEndOnTheTarget) {
    const struct {
        int kind, time, x, y;
        bool skip;
        int frames, endX, endY, endAlpha;
    } cases[] = {
        {GroupMoveIn, 160, 50, -20, false, 10, 0, 0, 255},
        {GroupMoveOut, 320, 30, 0, false, 20, 30, 0, 0},
        {GroupMoveAlong, 320, 30, 40, true, 5, 30, 40, 255},
        {GroupMoveIn, 0, 50, 50, false, 0, 0, 0, 255}, // at once, with full alpha
        {GroupMoveOut, 15, 5, 5, false, 0, 5, 5, 0},   // under one frame: at once, at alpha 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.time);
        {
            LayerEngine g({{"A", 40, 40, kRed}});
            g.e.message.skip = c.skip;
            showSpriteGroup(g.e, {"A"}, -1);
            moveGroupSlot(g.e, c.kind, 0, c.time, c.x, c.y);
            const SpriteSlot& s = g.e.layers.sprites[0];
            EXPECT_EQ(g.t.platform.presentCount, c.frames);
            EXPECT_EQ(s.groupOffsetX, c.endX * 256);
            EXPECT_EQ(s.groupOffsetY, c.endY * 256);
            EXPECT_EQ(s.groupAlpha, c.endAlpha * 256);
        }
        {
            // Objects move from their place; IN comes back to it from (x, y).
            LayerEngine g({{"A", 40, 40, kRed}});
            g.e.message.skip = c.skip;
            setObject(g.e, 5, "A", 7, 9, 0);
            moveObject(g.e, c.kind, 5, c.time, c.x, c.y, 0);
            const int32_t* rec = &g.e.vars.s[sysval::ObjectRecords + 8 * 5];
            const bool in = c.kind == ObjectMoveIn;
            EXPECT_EQ(g.t.platform.presentCount, c.frames);
            EXPECT_EQ(rec[ObjectX], in ? 7 : c.x);
            EXPECT_EQ(rec[ObjectY], in ? 9 : c.y);
            EXPECT_EQ(rec[ObjectAlpha], c.endAlpha);
        }
    }
}

TEST(Moves, EndOnTimeWhenFramesAreDropped) {
    // Every frame takes 48 ms: three frames are dropped after each one, so a
    // move of 20 frames (320 ms) shows 5 and still ends on its target.
    LayerEngine g({{"A", 40, 40, kRed}});
    g.t.platform.pumpCostUs = 48000;
    showSpriteGroup(g.e, {"A"}, -1);
    moveGroupSlot(g.e, GroupMoveAlong, 0, 320, 30, 40);
    EXPECT_EQ(g.t.platform.presentCount, 5);
    EXPECT_EQ(g.e.layers.sprites[0].groupOffsetX, 30 * 256);
    EXPECT_EQ(g.e.layers.sprites[0].groupOffsetY, 40 * 256);
    setObject(g.e, 5, "A", 7, 9, 0);
    moveObject(g.e, ObjectMoveOut, 5, 320, 60, 70, 0);
    EXPECT_EQ(g.t.platform.presentCount, 10);
    const int32_t* rec = &g.e.vars.s[sysval::ObjectRecords + 8 * 5];
    EXPECT_EQ(rec[ObjectX], 60);
    EXPECT_EQ(rec[ObjectY], 70);
    EXPECT_EQ(rec[ObjectAlpha], 0);
}

TEST(Moves, ASetSpriteMovesAsOnePicture) {
    LayerEngine g({{"BODY", 40, 40, kRed}, {"EYES", 10, 10, kGreen}, {"MOLE", 10, 10, kGreen}});
    g.e.sets.spriteSets = {"#GIRL", "BODY", "EYES,5,6", "MOLE,38,38"};
    showSpriteGroup(g.e, {"#GIRL"}, -1);
    const int image = composeSetSprite(g.e, g.e.layers.sprites[0]);
    ASSERT_GE(image, 0);
    const Surface* picture = g.e.graphics.imageSurface(image);
    ASSERT_EQ(picture->width, 40);
    auto at = [&](int x, int y) { return picture->pixels[size_t(y) * 40 + size_t(x)]; };
    // An opaque part over the body: ((255 - 255) x body + 200 x 255) >> 8 = 199.
    EXPECT_EQ(at(5, 6), 0xFF00C700u);
    EXPECT_EQ(at(14, 15), 0xFF00C700u);
    EXPECT_EQ(at(15, 15), kRed);
    EXPECT_EQ(at(4, 6), kRed);
    EXPECT_EQ(at(39, 39), 0xFF00C700u); // clipped to the body
    g.e.graphics.deleteImage(image);
    moveGroupSlot(g.e, GroupMoveIn, 0, 64, 10, 0);
    EXPECT_EQ(g.t.platform.presentCount, 4);
    EXPECT_EQ(g.e.layers.movingGraphic, -1);
    EXPECT_EQ(g.pixel(305, 446), kGreen); // after the move the pieces are drawn again
}

// A blue room with a 20 x 20 green lamp at its centre (310..330 x 230..250).
// The lamp blended into the zoom source: (200 x 255) >> 8 = 199.
constexpr uint32_t kLamp = 0xFF00C700;

struct ZoomRoom : LayerEngine {
    ZoomRoom() : LayerEngine({{"ROOM", 640, 480, kBlue}, {"LAMP", 20, 20, kGreen}, {"SKY", 640, 480, kRed}}) {
        e.sets.backgroundSets = {"#ROOM1", "ROOM", "LAMP,310,230"};
    }
    int mode() const { return e.layers.background.mode; }
};

TEST(BackgroundZoom, ARequestedZoomShowsTheNextBackgroundAboutItsCentre) {
    ZoomRoom g;
    zoomBackground(g.e, 2000, 0, 0, 0);
    EXPECT_EQ(g.mode(), BackgroundZoomRequested);
    EXPECT_EQ(g.pixel(305, 240), kBlack); // nothing is shown until the next background
    showBackground(g.e, "#ROOM1", -1, false);
    EXPECT_EQ(g.mode(), BackgroundZoomActive);
    // Doubled about (320, 240): the lamp covers 300..340 x 220..260 (its
    // edges sampled between the colours).
    EXPECT_EQ(g.pixel(302, 222), kLamp);
    EXPECT_EQ(g.pixel(297, 240), kBlue);
    EXPECT_EQ(g.pixel(337, 257), kLamp);
    EXPECT_EQ(g.pixel(342, 257), kBlue);
    // A zoom move of 160 ms takes ten frames and lands on its target.
    zoomBackground(g.e, 1000, 160, 100, 50);
    EXPECT_TRUE(backgroundZoomRunning(g.e));
    for (int i = 0; i < 9; ++i) composeFrame(g.e);
    EXPECT_TRUE(layerWaitFlag(g.e));
    composeFrame(g.e);
    EXPECT_FALSE(backgroundZoomRunning(g.e));
    EXPECT_EQ(g.e.layers.background.zoom.centreX, 100 * 256);
    EXPECT_EQ(g.e.layers.background.zoom.centreY, 50 * 256);
    // 20 ms apply at once: 1:1 about (320, 240) is the picture as it is.
    zoomBackground(g.e, 1000, 20, 320, 240);
    EXPECT_FALSE(backgroundZoomRunning(g.e));
    EXPECT_EQ(g.pixel(310, 230), kLamp);
    EXPECT_EQ(g.pixel(309, 230), kBlue);
    // A plain picture replaces the zoom source; an S name ends the zoom.
    showBackground(g.e, "SKY", -1, false);
    EXPECT_EQ(g.mode(), BackgroundPlain);
    EXPECT_EQ(g.pixel(310, 230), kRed);
}

TEST(BackgroundZoom, SwitchedOffByTheNextBackgroundAndNotStartedByATimedZoom) {
    ZoomRoom g;
    zoomBackground(g.e, 1500, 200, 0, 0); // with a time and no zoom: values only
    showBackground(g.e, "#ROOM1", -1, false);
    EXPECT_EQ(g.mode(), BackgroundPlain);
    EXPECT_EQ(g.pixel(310, 230), kGreen);
    zoomBackground(g.e, 2000, 0, 0, 0);
    showBackground(g.e, "ROOM", -1, false);
    showBackground(g.e, "#ROOM1", -1, false); // composed into the zoom source
    EXPECT_EQ(g.mode(), BackgroundZoomActive);
    EXPECT_EQ(g.pixel(302, 222), kLamp);
    zoomBackground(g.e, 0, 0, 0, 0);
    EXPECT_EQ(g.mode(), BackgroundZoomOff);
    EXPECT_EQ(g.pixel(302, 222), kLamp); // still drawn zoomed until the next background
    showBackground(g.e, "#ROOM1", -1, false);
    EXPECT_EQ(g.mode(), BackgroundPlain);
    EXPECT_EQ(g.pixel(302, 222), kBlue);
    EXPECT_EQ(g.pixel(310, 230), kGreen);
}

TEST(BackgroundZoom, APictureOfAnotherSizeShownWhileZoomedKeepsItsOwnSize) {
    LayerEngine g({{"ROOM", 640, 480, kBlue}, {"LITTLE", 320, 240, kRed}, {"TALL", 640, 960, kGreen}});
    g.e.sets.backgroundSets = {"#TALL1", "TALL"};
    zoomBackground(g.e, 1000, 0, 0, 0);
    showBackground(g.e, "ROOM", -1, false); // 1:1 about (320, 240)
    ASSERT_EQ(g.e.layers.background.mode, BackgroundZoomActive);
    // At 1:1 about the same centre the little picture covers the top-left
    // quarter, and the top of the tall one covers the screen.
    showBackground(g.e, "LITTLE", -1, false);
    EXPECT_EQ(g.pixel(10, 10), kRed);
    EXPECT_EQ(g.pixel(400, 300), kBlack);
    EXPECT_EQ(g.e.layers.background.zoom.height, 240);
    showBackground(g.e, "#TALL1", -1, false);
    EXPECT_EQ(g.e.layers.background.zoom.height, 960);
    EXPECT_EQ(g.pixel(320, 470), kGreen);
    zoomBackground(g.e, 500, 0, 0, 0); // half size about (320, 240): 160..480 x 120..600
    EXPECT_EQ(g.pixel(170, 470), kGreen);
    EXPECT_EQ(g.pixel(150, 470), kBlack);
}

TEST(BackgroundFrames, ShownInTurnAndStartedAgainAfterTheLast) {
    LayerEngine g({});
    // Frame 1 under qn_jpg, frames 2 and 3 under qn_anim, two digits.
    const std::pair<const char*, uint32_t> frames[] = {
        {"qn_jpg/WAVE01.JPG", kRed}, {"qn_anim/WAVE02.JPG", kGreen}, {"qn_anim/WAVE03.JPG", kBlue}};
    for (const auto& [path, colour] : frames) {
        std::vector<uint32_t> px(16 * 12, colour);
        std::filesystem::create_directories((g.dir / path).parent_path());
        ASSERT_TRUE(writePng((g.dir / path).string(), px.data(), 16, 12, 16));
    }
    std::vector<uint32_t> ten(4, kBlack);
    ASSERT_TRUE(writePng((g.dir / "qn_jpg/WAVE10.JPG").string(), ten.data(), 2, 2, 2));
    g.e.shell.frameStartMs = 1000;
    showBackgroundAnimation(g.e, "wave", 1);
    ASSERT_EQ(g.e.layers.background.mode, BackgroundAnimation);
    EXPECT_EQ(g.e.layers.background.animation.digits, 2);
    const struct {
        int ms;
        uint32_t colour;
    } steps[] = {{1000, kRed}, {1032, kRed}, {1033, kGreen}, {1066, kBlue}, {1099, kRed}, {1132, kGreen}};
    for (const auto& st : steps) {
        g.e.shell.frameStartMs = st.ms;
        EXPECT_EQ(g.pixel(639, 479), st.colour) << st.ms; // stretched over the screen
    }
    rebuildAllGraphics(g.e); // the animation starts again
    EXPECT_EQ(g.pixel(639, 479), kRed);
    std::string report;
    g.e.scriptErrors.onReport = [&](const ScriptError& r) { report = toUtf8(r.message); };
    showBackgroundAnimation(g.e, "NONE", 1);
    EXPECT_EQ(report, "ANIM:NONE がない");
    EXPECT_EQ(g.e.layers.background.mode, BackgroundAnimation); // a missing one changes nothing
    EXPECT_EQ(g.pixel(639, 479), kRed);
    showBackground(g.e, "S00F", -1, false);
    EXPECT_EQ(g.e.layers.background.mode, BackgroundPlain);
    EXPECT_EQ(g.pixel(0, 0), 0xFF0000F0u);
    // A frame of the screen's size shows its pixels as they are.
    std::vector<uint32_t> grain(640 * 480);
    for (size_t i = 0; i < grain.size(); ++i) grain[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    ASSERT_TRUE(writePng((g.dir / "qn_jpg/GRAIN1.JPG").string(), grain.data(), 640, 480, 640));
    showBackgroundAnimation(g.e, "GRAIN", 0);
    composeFrame(g.e);
    EXPECT_TRUE(std::equal(grain.begin(), grain.end(), g.e.graphics.backBuffer()));
}

TEST(ScrolledPicture, RunsItsFramesAndLeavesItsLastViewAsTheBackground) {
    const struct {
        const char* name;
        int direction, speed, frames;
    } cases[] = {
        {"TALL", 2, 5, 15},  // 960 - 480 pixels at 32 a frame
        {"TALL", 0, 0, 480}, // at 1 a frame
        {"WIDE", 3, 3, 80},  // 1280 - 640 at 8
        {"WIDE", 0, 3, 0},   // a wide picture does not scroll vertically
        {"NONE", 1, 1, 0},   // missing: nothing happens
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + std::to_string(c.direction));
        LayerEngine g({{"TALL", 640, 960, kGreen}, {"WIDE", 1280, 480, kBlue}});
        showBackground(g.e, "S800", -1, false);
        scrollPicture(g.e, c.name, c.direction, c.speed);
        EXPECT_EQ(g.t.platform.presentCount, c.frames);
        EXPECT_EQ(g.e.layers.background.name, "S800"); // the name stays
        const uint32_t shown = std::string(c.name) == "TALL" ? kGreen : std::string(c.name) == "WIDE" ? kBlue : 0xFF800000u;
        EXPECT_EQ(g.pixel(639, 479), shown);
    }
}

TEST(BodySubstitution, TheSelectedBodyReplacesTheFirstOneFound) {
    LayerEngine g({});
    g.e.sets.prefixes = {{"CH", {"SCHOOL", "CASUAL"}}, {"HI", {"A", "B"}}};
    const struct {
        int first, second;
        const char* in;
        const char* out;
    } cases[] = {
        {2, 0, "ch_school_1", "CH_CASUAL_1"}, {0, 2, "hina_a", "HINB_A"}, // the first body found, at its first place
        {0, 0, "ch_school_1", "CH_SCHOOL_1"}, {2, 2, "ch_a", "CH_A"},      // the first qualifying prefix decides
        {1, 0, "xx_school", "XX_SCHOOL"},
    };
    for (const auto& c : cases) {
        g.e.vars.s[sysval::BodySelectors] = c.first;
        g.e.vars.s[sysval::BodySelectors + 1] = c.second;
        EXPECT_EQ(substituteBody(g.e, c.in), c.out) << c.in;
    }
}

} // namespace
} // namespace qarn
