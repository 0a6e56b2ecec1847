/*
 * Tests how raw input becomes game actions. Most tests set keys, buttons, wheel or dropped files
 * on the test platform and call inputStep, which compares them with the step before and returns
 * whether something consumed the input; others call onKeyDown or onButtonDown directly. The
 * effects are read from the engine's state, mainly the wait kind and the skip mode, which
 * vars.s[8] mirrors. The WindowScale tests cover the window size, which inputStep also watches,
 * and the menu item that resets it.
 */
#include <gtest/gtest.h>

#include "shell/input_dispatch.h"
#include "shell/menu_labels.h"
#include "support/test_engine.h"

namespace qarn {
namespace {

using test::TestEngine;

TEST(InputDispatch, OnlyTheLowestChangedKeyThatConsumesIsActedOn) {
    TestEngine t;
    t->vars.s[1] = PlayStory;
    t->game.waitKind = WaitClick;
    t.platform.setKey(key::Enter, true);
    t.platform.setKey(key::LeftCtrl, true);
    // Both keys change in the same step, but Enter is looked at first and consumes it. Ctrl still
    // counts as seen, so the next step finds it merely held and skip mode never starts.
    EXPECT_TRUE(inputStep(*t));
    EXPECT_EQ(t->game.waitKind, WaitRunning) << "Enter acts as a left click";
    EXPECT_EQ(t->message.skip, 0) << "Ctrl was lost for that frame";
    EXPECT_EQ(t->vars.s[8], 0);
    // Held on, it does not change again: nothing more happens.
    EXPECT_FALSE(inputStep(*t));
    EXPECT_EQ(t->message.skip, 0);
}

TEST(InputDispatch, AKeyThatIsNotConsumedLetsTheNextOneAct) {
    TestEngine t;
    t->vars.s[1] = PlayTitle; // Backspace needs a story
    t.platform.setKey(key::Backspace, true);
    t.platform.setKey(key::LeftCtrl, true);
    // Backspace is refused on the title, so the search goes on to Ctrl in the same step.
    EXPECT_TRUE(inputStep(*t));
    EXPECT_EQ(t->message.skip, 1);
}

TEST(InputDispatch, CtrlHoldsSkipModeAndS8) {
    TestEngine t;
    t.platform.setKey(key::RightCtrl, true);
    EXPECT_TRUE(inputStep(*t));
    EXPECT_EQ(t->message.skip, 1);
    // Marks skip mode as started by Ctrl. Letting the key go then ends the mode and clears the
    // mark, and both changes count as consumed input.
    EXPECT_EQ(t->message.skipHeldByCtrl, 1);
    EXPECT_EQ(t->vars.s[8], 1);
    EXPECT_EQ(t->shell.ctrlHeld, 1);
    t.platform.setKey(key::RightCtrl, false);
    EXPECT_TRUE(inputStep(*t));
    EXPECT_EQ(t->message.skip, 0);
    EXPECT_EQ(t->message.skipHeldByCtrl, 0);
    EXPECT_EQ(t->vars.s[8], 0);
    EXPECT_EQ(t->shell.ctrlHeld, 0);
}

TEST(InputDispatch, KeysConsumedByPlayKindAndLocks) {
    // The rows mostly pair a case that is consumed with one that differs only in play kind or
    // lock. S, for example, works in a story, but not on the title, in a recollection or with lock
    // 1 set, and L shares that lock. Q does nothing even in a story with no lock.
    const struct {
        int code;
        int playKind;
        int lock; // index into keyLocks set to 1, or -1
        bool consumed;
    } cases[] = {
        {key::S, PlayTitle, -1, false},       {key::S, PlayStory, -1, true},
        {key::S, PlayRecollection, -1, false}, {key::S, PlayStory, 1, false},
        {key::L, PlayTitle, -1, true},        {key::L, PlayRecollection, -1, true},
        {key::L, PlayStory, 1, false},        {key::Backspace, PlayTitle, -1, false},
        {key::Backspace, PlayStory, -1, true}, {key::A, PlayStory, 2, false},
        {key::A, PlayStory, -1, true},        {key::R, PlayStory, 3, false},
        {key::W, PlayTitle, -1, true},        {key::W, PlayTitle, 0, false},
        {key::Up, PlayStory, 4, false},       {key::Down, PlayStory, -1, true},
        {key::PageUp, PlayStory, 5, false},   {key::PageDown, PlayTitle, -1, false},
        {key::Space, PlayTitle, -1, false},   {key::Space, PlayStory, -1, true},
        {key::Escape, PlayTitle, -1, true},   {key::Enter, PlayTitle, -1, true},
        {key::Q, PlayStory, -1, false},
    };
    for (const auto& c : cases) {
        // A new engine for each row keeps a screen or mode opened by one key from changing the
        // result of the next.
        TestEngine t;
        t->vars.s[1] = c.playKind;
        if (c.lock >= 0) t->shell.keyLocks[c.lock] = 1;
        EXPECT_EQ(onKeyDown(*t, c.code), c.consumed) << "key " << c.code << " play kind " << c.playKind;
    }
}

TEST(InputDispatch, ArrowsTurnTheWheel) {
    TestEngine t;
    t->vars.s[1] = PlayStory;
    EXPECT_TRUE(onKeyDown(*t, key::Up));
    EXPECT_EQ(t->shell.wheel, 2);
    EXPECT_TRUE(onKeyDown(*t, key::Down));
    // The arrow sets the wheel and does not add to it: after Up left 2, Down gives -2 and not 0.
    EXPECT_EQ(t->shell.wheel, -2);
}

TEST(InputDispatch, ModalScreensSwallowEveryKey) {
    TestEngine t;
    t->game.confirmOpen = 1;
    // Q is consumed here although it has no action of its own, so the result comes from the open
    // screen. With the system menu open, Ctrl is taken in the same way and starts no skipping.
    EXPECT_TRUE(onKeyDown(*t, key::Q));
    t->game.confirmOpen = 0;
    t->game.systemMenuState = 3;
    EXPECT_TRUE(onKeyDown(*t, key::LeftCtrl));
    EXPECT_EQ(t->message.skip, 0);
}

TEST(InputDispatch, PlayClicks) {
    // Being consumed and ending the wait are separate results. With WaitPageClick and typing set,
    // the click is used up on the text and the wait stays, so a second click is needed to go on.
    // WaitLayerFlag also takes the click but keeps waiting, while WaitExternal does not take it at
    // all.
    const struct {
        int x, y, bits, waitKind, typing;
        bool consumed;
        int waitAfter;
    } cases[] = {
        {700, 100, 1, WaitClick, 0, false, WaitClick},   // outside the picture (640 wide)
        {100, 500, 1, WaitClick, 0, false, WaitClick},   // below it
        {100, 100, 1, WaitClick, 0, true, WaitRunning},
        {100, 100, 1, WaitVoice, 0, true, WaitRunning},
        {100, 100, 1, WaitPageClick, 0, true, WaitRunning},
        {100, 100, 1, WaitPageClick, 1, true, WaitPageClick}, // first shows the whole text
        {100, 100, 1, WaitExternal, 0, false, WaitExternal},
        {100, 100, 1, WaitLayerFlag, 0, true, WaitLayerFlag},
        {100, 100, 4, WaitClick, 0, false, WaitClick},   // only the left button clicks
    };
    for (const auto& c : cases) {
        TestEngine t;
        t->shell.mouseX = c.x;
        t->shell.mouseY = c.y;
        t->game.waitKind = c.waitKind;
        t->message.typing = c.typing;
        EXPECT_EQ(onButtonDown(*t, c.bits), c.consumed) << c.x << "," << c.y << " wait " << c.waitKind;
        EXPECT_EQ(t->game.waitKind, c.waitAfter);
    }
}

TEST(InputDispatch, ClickAboveThePictureIsNotConsumed) {
    TestEngine t;
    t->shell.mouseY = -5;
    t->game.confirmOpen = 1;
    // The position counts even while the confirm screen is open: a click at y = -5 is not
    // consumed.
    EXPECT_FALSE(onButtonDown(*t, 1));
}

TEST(InputDispatch, ClickEndsSkipModeWithoutAdvancing) {
    TestEngine t;
    t->game.waitKind = WaitClick;
    t->message.skip = 1;
    t->vars.s[8] = 1;
    EXPECT_TRUE(onButtonDown(*t, 1));
    EXPECT_EQ(t->message.skip, 0);
    EXPECT_EQ(t->vars.s[8], 0);
    // The click is spent on leaving skip mode, so the player needs another one to advance the
    // text.
    EXPECT_EQ(t->game.waitKind, WaitClick);
}

TEST(InputDispatch, ClickEndsTheTimedWaitUnlessS3) {
    TestEngine t;
    t->interp.sleepMs = 500;
    onButtonDown(*t, 1);
    EXPECT_EQ(t->interp.sleepMs, 0);
    t->interp.sleepMs = 500;
    // With s[3] set, a script's timed wait runs its full length and the click leaves the 500 ms
    // untouched.
    t->vars.s[3] = 1;
    onButtonDown(*t, 1);
    EXPECT_EQ(t->interp.sleepMs, 500);
}

TEST(InputDispatch, InactiveWindowGetsNoInput) {
    TestEngine t;
    // Key and button are both down, yet neither is acted on. The step still copies the window's
    // state into shell.windowActive.
    t.platform.setActive(false);
    t.platform.setKey(key::LeftCtrl, true);
    t.platform.setButtons(1);
    EXPECT_FALSE(inputStep(*t));
    EXPECT_EQ(t->message.skip, 0);
    EXPECT_EQ(t->shell.windowActive, 0);
}

TEST(InputDispatch, ButtonsReachS5AndPressesAreEdges) {
    TestEngine t;
    t->game.waitKind = WaitClick;
    t.platform.setButtons(1);
    EXPECT_TRUE(inputStep(*t));
    EXPECT_EQ(t->vars.s[5], 1);
    EXPECT_EQ(t->game.waitKind, WaitRunning);
    // The wait is set again because the first press ended it; otherwise a wrongly repeated click
    // would leave no trace.
    t->game.waitKind = WaitClick;
    EXPECT_FALSE(inputStep(*t)) << "a held button is no new press";
    EXPECT_EQ(t->game.waitKind, WaitClick);
}

TEST(InputDispatch, WheelTowardsThePlayerActsAsAClick) {
    TestEngine t;
    t->vars.s[1] = PlayStory;
    t->game.waitKind = WaitClick;
    t.platform.addWheel(-1);
    EXPECT_TRUE(inputStep(*t));
    EXPECT_EQ(t->game.waitKind, WaitRunning);
    // Without a story the wheel is not consumed.
    t->vars.s[1] = PlayTitle;
    // Starts the wait afresh, since the first wheel notch ended it, so that only the play kind
    // differs.
    t->game.waitKind = WaitClick;
    t.platform.addWheel(-1);
    EXPECT_FALSE(inputStep(*t));
    EXPECT_EQ(t->game.waitKind, WaitClick);
}

// Cuts the folders off at either kind of slash and then drops the last extension only, so
// "x.tar.gz" gives "x.tar". A dot at the start of the name begins no extension, which is why
// ".hidden" stays whole.
TEST(InputDispatch, DroppedFileNames) {
    EXPECT_EQ(droppedScriptName("/home/p/games/test01.txt"), "test01");
    EXPECT_EQ(droppedScriptName("C:\\data\\scene.S"), "scene");
    EXPECT_EQ(droppedScriptName("plain"), "plain");
    EXPECT_EQ(droppedScriptName("a/b/.hidden"), ".hidden");
    EXPECT_EQ(droppedScriptName("x.tar.gz"), "x.tar");
}

TEST(InputDispatch, ADroppedFileIsConsumedAndForgotten) {
    TestEngine t;
    t->game.mode = ModeViewer;
    t->game.waitKind = WaitClick;
    t.platform.dropFile("/tmp/some/test01.txt");
    t.platform.dropFile("/tmp/other.txt");
    EXPECT_TRUE(inputStep(*t));
    // One step empties the whole queue, so the second file is not left over to act in a later
    // step.
    EXPECT_EQ(t.platform.droppedFileCount(), 0);
    EXPECT_EQ(t->game.mode, ModePlay);
    EXPECT_EQ(t->game.waitKind, WaitRunning);
}

// One resize by the user and its outcome. Policy 0 accepts the new scale, policy 1 goes back to
// 1.0, and policy 2 accepts enlarging but turns 0.75 back into 1.0. The menu item is there only
// while the scale kept differs from 1.0.
struct ScaleCase {
    int policy;
    double userScale;
    double windowScaleAfter;  // what the shell keeps
    double platformAfter;     // what the window has
    bool standardSizeShown;
};

TEST(WindowScale, ResizePolicies) {
    const ScaleCase cases[] = {
        {0, 1.5, 1.5, 1.5, true},  {0, 0.75, 0.75, 0.75, true}, {1, 1.5, 1.0, 1.0, false},
        {1, 0.5, 1.0, 1.0, false}, {2, 0.75, 1.0, 1.0, false},  {2, 1.5, 1.5, 1.5, true},
        {2, 1.0, 1.0, 1.0, false},
    };
    for (const auto& c : cases) {
        TestEngine t;
        t->shell.resizePolicy = c.policy;
        t.platform.setWindowScale(c.userScale);
        watchWindowScale(*t);
        // The second call sees an unchanged scale and must neither alter the result nor add the
        // menu item again.
        watchWindowScale(*t);
        EXPECT_DOUBLE_EQ(t->shell.windowScale, c.windowScaleAfter) << c.policy << " " << c.userScale;
        EXPECT_DOUBLE_EQ(t.platform.windowScale(), c.platformAfter);
        EXPECT_EQ(t.platform.menuBar().contains(menu_label::StandardSize), c.standardSizeShown);
        EXPECT_LE(t.platform.menuBar().items().size(), 1u) << "added once";
    }
}

TEST(WindowScale, ChoosingStandardSizeRestoresScaleOne) {
    TestEngine t;
    t.platform.setWindowScale(1.5);
    // The resize is handled inside the step but does not count as consumed input. This step also
    // adds the menu item, so it has to run before the item can be chosen.
    EXPECT_FALSE(inputStep(*t));
    ASSERT_TRUE(t.platform.menuBar().contains(menu_label::StandardSize));
    ASSERT_TRUE(t.platform.menuBar().chooseUtf8("標準サイズ"));
    EXPECT_FALSE(inputStep(*t)) << "polling goes on after this item";
    // Choosing the item only queues it; the step above carries it out, resets the scale in both
    // shell and window, and removes the item.
    EXPECT_FALSE(t.platform.menuBar().contains(menu_label::StandardSize));
    EXPECT_DOUBLE_EQ(t->shell.windowScale, 1.0);
    EXPECT_DOUBLE_EQ(t.platform.windowScale(), 1.0);
    EXPECT_FALSE(t->shell.standardSizeShown);
    // A later resize shows it again.
    t.platform.setWindowScale(2.0);
    inputStep(*t);
    EXPECT_TRUE(t.platform.menuBar().contains(menu_label::StandardSize));
}

} // namespace
} // namespace qarn
