// The choice screen and the click map on a test engine: the frame made
// when the game has no "sys_sel", the lock of the system menu, a choice
// with nothing to choose, the graphics rebuild, the reset while a choice is
// open, choices in a sub-script and a click map without a base picture.
#include <gtest/gtest.h>

#include "presentation/composition.h"
#include "presentation/image_store.h"
#include "script/choices.h"
#include "shell/reset.h"
#include "support/script_world.h"

namespace qarn {
namespace {

using test::ScriptWorld;

// Effects are shortened (G62) so that screen changes happen at once.
const std::vector<std::string> kThree = {"!G62 = 1", "@SELECT", "{", "<a", "!V1 = 1", "<b", "!V1 = 2", "<c", "!V1 = 3", "}",
                                         "!V2 = 7", "@CLICK"};

// The fallback frame: grey 64 at alpha 128 over the black screen.
constexpr uint32_t kFallbackOverBlack = 0xFF202020;

uint32_t pixel(Engine& e, int x, int y) {
    composeFrame(e);
    return e.graphics.backBuffer()[size_t(y) * size_t(e.graphics.width()) + size_t(x)];
}

TEST(ChoiceScreen, WithoutSysSelTheFramesAreGrey) {
    ScriptWorld w;
    w.add("_start", kThree);
    ASSERT_TRUE(w.start());
    w.frames(1);
    ASSERT_EQ(w.e.game.mode, ModeChoice);
    // 500 x 40 frames centred on a 640 x 480 screen: x 70, y 150, 210, 270.
    const ChoiceState& ch = w.e.choice;
    ASSERT_EQ(ch.frames.size(), 3u);
    EXPECT_EQ(ch.frames[0].x1, 70);
    EXPECT_EQ(ch.frames[2].y1, 270);
    EXPECT_EQ(pixel(w.e, 70, 150), kFallbackOverBlack);
    EXPECT_EQ(pixel(w.e, 69, 150), 0xFF000000u);
    EXPECT_EQ(pixel(w.e, 569, 309), kFallbackOverBlack);
}

TEST(ChoiceScreen, TheHoverLocksTheSystemMenuAndTheResetClearsIt) {
    ScriptWorld w;
    w.add("_start", kThree);
    ASSERT_TRUE(w.start());
    w.frames(1);
    EXPECT_FALSE(choiceLocked(w.e));
    w.e.shell.mouseX = 100, w.e.shell.mouseY = 215;
    choiceHover(w.e);
    EXPECT_EQ(w.e.choice.hover, 2);
    EXPECT_TRUE(choiceLocked(w.e));
    resetToPlay(w.e);
    EXPECT_FALSE(choiceLocked(w.e));
    EXPECT_EQ(w.e.game.mode, ModePlay);
    EXPECT_TRUE(w.e.choice.frames.empty());
    EXPECT_EQ(w.e.choice.frame.graphic, -1);
    EXPECT_EQ(pixel(w.e, 70, 150), 0xFF000000u);
}

TEST(ChoiceScreen, NothingToChooseGoesOnAfterTheBlock) {
    // Every option false and no cancel option: the choice is not shown.
    ScriptWorld w;
    w.add("_start", {"!G62 = 1", "@SELECT", "{", "<(V5 = 1)a", "!V1 = 1", "<(V5 = 2)b", "!V1 = 2", "}", "!V2 = 7", "@CLICK"});
    ASSERT_TRUE(w.start());
    w.frames(3);
    EXPECT_EQ(w.e.game.mode, ModePlay);
    EXPECT_EQ(w.V(1), 0);
    EXPECT_EQ(w.V(2), 7);
    EXPECT_EQ(w.e.interp.blockDepth, 0);
    EXPECT_GE(w.errors(), 1);
}

TEST(ChoiceScreen, TheRebuildMakesTheFramesAgain) {
    ScriptWorld w;
    w.add("_start", kThree);
    ASSERT_TRUE(w.start());
    w.frames(1);
    const uint32_t before = pixel(w.e, 70, 150);
    rebuildAllGraphics(w.e);
    for (const ChoiceFrame& f : w.e.choice.frames) EXPECT_NE(w.e.graphics.graphicSurface(f.text.graphic), nullptr);
    EXPECT_NE(w.e.graphics.graphicSurface(w.e.choice.frame.graphic), nullptr);
    EXPECT_EQ(pixel(w.e, 70, 150), before);
}

TEST(ChoiceScreen, TheDecideAnimationCountsPerChoiceDrawn) {
    // S22 = 1: 20 frames, counted once for each of the three choices drawn.
    ScriptWorld w;
    std::vector<std::string> lines = {"!S22 = 1"};
    lines.insert(lines.end(), kThree.begin(), kThree.end());
    w.add("_start", lines);
    ASSERT_TRUE(w.start());
    w.frames(1);
    w.e.choice.hover = 3;
    choicePress(w.e, 1);
    EXPECT_EQ(w.e.choice.decideTimer, 20);
    std::vector<int> timers;
    while (w.e.game.mode == ModeChoice && timers.size() < 10) {
        composeFrame(w.e);
        timers.push_back(w.e.choice.decideTimer);
    }
    EXPECT_EQ(timers, (std::vector<int>{17, 14, 11, 8, 5, 2, 0}));
    EXPECT_EQ(w.e.game.mode, ModePlay);
    w.frames(2);
    EXPECT_EQ(w.V(1), 3);
    EXPECT_EQ(w.V(2), 7);
}

TEST(ChoiceScreen, AChoiceInASubScriptGoesOnInTheSubScript) {
    // The click map's definitions are read into their own slot, so the
    // CALL2 sub-script that opened the map keeps running, in the branch
    // chosen, and the main script goes on after its CALL2.
    for (const char* command : {"@SELECT", "@CLICKMAP room"}) {
        SCOPED_TRACE(command);
        ScriptWorld w;
        w.add("_start", {"!G62 = 1", "@CALL2 sub", "!V3 = 5", "@CLICK"});
        w.add("sub", {command, "{", "<a", "!V1 = 1", "<b", "!V1 = 2", "}", "!V2 = 7", "@END"});
        w.add("_MAP", {"#RULE_MAP_OLD", ":ROOM", "0,0,0,100,100", "0,200,0,300,100"});
        ASSERT_TRUE(w.start());
        w.frames(1);
        ASSERT_GE(w.e.choice.count, 2);
        EXPECT_EQ(w.e.scriptSlots[kSubSlot].name, "SUB");
        w.e.choice.hover = 2;
        choicePress(w.e, 1);
        w.frames(4);
        EXPECT_EQ(w.V(1), 2);
        EXPECT_EQ(w.V(2), 7);
        EXPECT_EQ(w.V(3), 5);
        EXPECT_EQ(w.e.interp.subScriptActive, 0);
        EXPECT_EQ(w.e.interp.blockDepth, 0);
    }
}

TEST(ClickMapScreen, WithoutABasePictureTheWindowPartsKeepWorking) {
    // Type 4: plain areas; no GRA line, so no base picture. G60 puts the
    // pointer on the first area.
    ScriptWorld w;
    w.add("_start", {"!G62 = 1", "!V5 = 1", "!G60 = 1", "@CLICKMAP room", "{", "<a", "!V1 = 1", "<(V5 = 0)b", "!V1 = 2", "<c",
                     "!V1 = 3", "}", "!V2 = 7", "@CLICK"});
    w.add("_MAP", {"#RULE_MAP_OLD", ":ROOM", "TYPE,4", "10,10,100,100", "200,0,300,100", "400,0,500,100"});
    ASSERT_TRUE(w.start());
    w.frames(1);
    ASSERT_EQ(w.e.game.mode, ModeClickMap);
    EXPECT_TRUE(clickMapAllowsWindowParts(w.e));
    EXPECT_EQ(w.e.shell.mouseX, 11);
    EXPECT_EQ(w.e.shell.mouseY, 11);
    EXPECT_EQ(w.e.choice.count, 2);
    w.e.shell.mouseX = 450, w.e.shell.mouseY = 50;
    choiceHover(w.e);
    choicePress(w.e, 1);
    EXPECT_EQ(w.e.game.mode, ModePlay);
    EXPECT_FALSE(clickMapAllowsWindowParts(w.e));
    w.frames(3);
    EXPECT_EQ(w.V(1), 3);
    EXPECT_EQ(w.V(2), 7);
}

} // namespace
} // namespace qarn
