/*
 * Turns one poll of the platform into calls on whatever is in front. inputStep works in a fixed
 * order: dropped file, window activity, menu bar, window scale, pointer, buttons, wheel, keys; a
 * handler that returns true ends it, and frameStep then skips its mode work. Controller buttons
 * are merged into the mouse bits and the key table, and some keys call onButtonDown or onWheel
 * themselves, so the devices share their paths. The last button, wheel and key states live in
 * ShellState, where a blocking loop that calls inputStep again finds them too.
 */
#include "shell/input_dispatch.h"

#include "engine.h"
#include "minigames/battle.h"
#include "platform/text_encoding.h"
#include "presentation/backlog.h"
#include "presentation/layers.h"
#include "presentation/manga_symbols.h"
#include "presentation/message_window.h"
#include "presentation/staff_roll.h"
#include "presentation/transitions.h"
#include "presentation/window_parts.h"
#include "resources/movies.h"
#include "screens/config_screen.h"
#include "screens/extras_viewer.h"
#include "screens/save_load.h"
#include "screens/screen_modes.h"
#include "screens/system_menu.h"
#include "script/choices.h"
#include "script/interpreter.h"
#include "script/scene_tree.h"
#include "script/system_values.h"
#include "shell/menu_labels.h"
#include "shell/reset.h"
#include "sound/sound_channels.h"

namespace qarn {
namespace {

// The fade with which a hidden message window comes back.
constexpr int kWindowFadeInMs = 500;

int32_t playKind(Engine& e) { return e.vars.s[sysval::PlayKind]; }

bool outsidePicture(Engine& e) {
    return e.shell.mouseX >= e.shell.screenWidth || e.shell.mouseY >= e.shell.screenHeight;
}

void showMessageWindowAgain(Engine& e) {
    UpdateMenuState(e, 0);
    fadeInMessageWindow(e, kWindowFadeInMs);
    e.game.overlay = OverlayNone;
}

// Asking uses the choice up: a second ask for the same label gives false until the item is chosen
// again.
bool menuChosen(Engine& e, const char* label) { return e.platform.menuBar().chosenSinceLastAsk(label); }

// Input step 3. Returns true when a chosen item was acted on and consumed.
bool pollMenuBar(Engine& e) {
    using namespace menu_label;
    if (currentScreenMode(e) != ScreenWindowed || menuBarSwitchedOff(e)) return false;
    GameModeState& gm = e.game;
    // A Save chosen during a movie is thus dropped instead of opening its screen when the movie
    // ends.
    if (gm.symbolState != 0 || movieOpen(e) || fullScreenAnimationRunning(e)) {
        // Only these are drained; the others stay chosen until this ends.
        for (const char* label : {Save, Load, Settings, Quit, StandardSize, Maximize}) menuChosen(e, label);
        return false;
    }
    if (menuChosen(e, Save)) {
        OpenSaveScreen(e);
        return true;
    }
    if (menuChosen(e, Load)) {
        OpenLoadScreen(e);
        // inputStep compares against this, so letting go of the button after the load screen opens
        // raises no release there.
        e.shell.mouseButtons = 0;
        return true;
    }
    if (menuChosen(e, Settings)) {
        OpenConfig(e, true);
        return true;
    }
    if (menuChosen(e, Quit) || menuChosen(e, QuitGame)) {
        OpenConfirm(e, ConfirmCode::Quit);
        return true;
    }
    if (menuChosen(e, EndRecollection)) {
        OpenConfirm(e, ConfirmCode::EndRecollection);
        return true;
    }
    if (menuChosen(e, menu_label::ReturnToTitle)) {
        // The staff roll leaves for the title at once; elsewhere the player is asked first.
        // PlayKind is set after the reset and before the jump to the title script.
        if (gm.mode == ModeStaffRoll) {
            resetToPlay(e);
            e.vars.s[sysval::PlayKind] = PlayTitle;
            showBackground(e, "S000");
            jumpToScript(e, "stitle");
        } else {
            OpenConfirm(e, ConfirmCode::ReturnToTitle);
        }
        return true;
    }
    if (menuChosen(e, StandardSize)) {
        e.platform.menuBar().deleteByName(StandardSize);
        // The stored scale changes along with the window's, so watchWindowScale finds no
        // difference to react to. The step isn't ended here: pointer and keys are still read.
        e.shell.windowScale = 1.0;
        e.platform.setWindowScale(1.0);
        e.shell.standardSizeShown = false;
    }
    pollPlayerMenuItems(e);
    if (menuChosen(e, Maximize)) {
        SetScreenMode(e, ScreenMaximized);
        return true;
    }
    return false;
}

void acceptScale(Engine& e, double scale) {
    ShellState& sh = e.shell;
    if (scale != 1.0 && !sh.standardSizeShown && !menuBarSwitchedOff(e)) {
        e.platform.menuBar().add(menu_label::StandardSize, Codepage::Cp932);
        sh.standardSizeShown = true;
    }
    sh.windowScale = scale;
}

bool dropFile(Engine& e) {
    Platform& p = e.platform;
    if (p.droppedFileCount() <= 0) return false;
    std::string path;
    // One file is taken and the others of the same drop are forgotten below. The drop ends the
    // step even when its name can't be converted or is empty, in which case the running script
    // stays.
    if (p.takeDroppedFile(path)) {
        std::string name = droppedScriptName(path);
        auto sjis = fromUtf8(name);
        if (sjis && !sjis->empty()) {
            resetToPlay(e);
            e.game.mode = ModePlay;
            clearCallStack(e);
            jumpToScript(e, *sjis);
            resetGroupLayout(e);
        }
    }
    p.forgetDroppedFiles();
    return true;
}

// A wheel turn towards the player acts like a left click on a click wait;
// it is consumed either way.
bool wheelAsClick(Engine& e) {
    GameModeState& gm = e.game;
    if (gm.waitKind != WaitPageClick && gm.waitKind != WaitClick) return true;
    if (!voiceContinuesAfterClick(e)) stopVoice(e);
    if (gm.waitKind == WaitPageClick) {
        // The first turn completes text still being typed, the next one ends the page and lets the
        // script run on.
        if (e.message.typing) showAllText(e);
        else {
            endMessagePage(e);
            gm.waitKind = WaitRunning;
        }
    } else {
        gm.waitKind = WaitRunning;
    }
    return true;
}

} // namespace

int padMouseButtons(int pad) {
    int bits = 0;
    if (pad & pad::A) bits |= ButtonLeft;
    if (pad & (pad::B | pad::Start)) bits |= ButtonRight;
    return bits;
}

void addPadKeys(int pad, uint8_t table[256]) {
    static const struct {
        int button, code;
    } keys[] = {{pad::Up, key::Up},          {pad::Down, key::Down},
                {pad::Left, key::Left},      {pad::Right, key::Right},
                {pad::RightShoulder, key::LeftCtrl}, {pad::LeftShoulder, key::PageUp},
                {pad::X, key::A},            {pad::Y, key::Space},
                {pad::Back, key::Backspace}};
    // Sets entries but clears none, so a key held on the keyboard stays held; the table must be
    // filled from the keyboard first.
    for (const auto& k : keys)
        if (pad & k.button) table[k.code] = 1;
}

std::string droppedScriptName(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = base.find_last_of('.');
    // Cuts at the last dot only: "data/day1.v2.txt" gives "day1.v2". A dot in first place is kept,
    // so ".start" stays whole.
    if (dot != std::string::npos && dot > 0) base.erase(dot);
    return base;
}

void watchWindowScale(Engine& e) {
    double scale = e.platform.windowScale();
    ShellState& sh = e.shell;
    if (scale == sh.windowScale) return;
    if (currentScreenMode(e) == ScreenMaximized) LeaveMaximized(e);
    switch (sh.resizePolicy) {
    case ResizeFixed: e.platform.setWindowScale(sh.windowScale); break;
    case ResizeEnlargeOnly:
        // Too small a window goes back to the last accepted scale, not to 1.0: dragged from 1.5 to
        // 0.8, it returns to 1.5.
        if (scale < 1.0) e.platform.setWindowScale(sh.windowScale);
        else acceptScale(e, scale);
        break;
    default: acceptScale(e, scale); break;
    }
}

bool inputStep(Engine& e) {
    Platform& p = e.platform;
    ShellState& sh = e.shell;
    // Tested before the activity check, so a file can be dropped on a window that isn't active.
    if (dropFile(e)) return true;
    sh.windowActive = p.windowActive() ? 1 : 0;
    // Button and key states are left as they were, so a key let go meanwhile shows up as a release
    // once the window is active again.
    if (!sh.windowActive) return false;
    if (pollMenuBar(e)) return true;
    watchWindowScale(e);

    int rx = 0, ry = 0;
    p.pointer(rx, ry);
    sh.rawMouseX = rx;
    sh.rawMouseY = ry;
    // Picture coordinates: with an offset of 40, a raw 150 becomes 110 and a raw 30 becomes -10,
    // outside the picture.
    int mx = rx - sh.drawOffsetX, my = ry - sh.drawOffsetY;
    // A pointer at rest is reported again every eighth frame, so hover effects follow a screen
    // that changed beneath it.
    if (mx != sh.mouseX || my != sh.mouseY || sh.frameCounter % 8 == 0) {
        sh.mouseX = mx;
        sh.mouseY = my;
        onMouseMove(e);
    }

    // The game controller acts through the same inputs as mouse and keys.
    const int pad = p.padButtons();
    e.players.padButtons = pad;
    int buttons = p.mouseButtons() | padMouseButtons(pad);
    e.vars.s[sysval::MouseButtons] = buttons;
    int old = sh.mouseButtons;
    // Stored before the handlers run: one that blocks on modalFrame calls inputStep again, which
    // would otherwise see the same press as new.
    sh.mouseButtons = buttons;
    if (buttons != old) {
        int changed = buttons ^ old;
        // From left held to right held, changed has both bits: the right one is pressed, the left
        // one released. The press is handed out first.
        int pressed = buttons & changed;
        if (pressed && onButtonDown(e, pressed)) return true;
        int released = old & changed;
        if (released && onButtonUp(e, released)) return true;
    }

    sh.wheel = p.takeWheel();
    if (sh.wheel != 0 && onWheel(e)) return true;

    // The two tables take turns: the one filled last time becomes prev, so nothing is copied.
    // Controller keys are added after the fill, and the right shoulder therefore counts as Ctrl
    // below.
    sh.keyTableIndex ^= 1;
    uint8_t* cur = sh.keyTables[sh.keyTableIndex];
    const uint8_t* prev = sh.keyTables[sh.keyTableIndex ^ 1];
    p.keyTable(cur);
    addPadKeys(pad, cur);
    sh.shiftHeld = (cur[key::LeftShift] || cur[key::RightShift]) ? 1 : 0;
    sh.ctrlHeld = (cur[key::LeftCtrl] || cur[key::RightCtrl]) ? 1 : 0;
    if (e.game.confirmOpen) confirmTextInput(e);
    for (int code = 0; code < 256; ++code) {
        // Only changes are handed out, so a key held down doesn't repeat.
        if (cur[code] == prev[code]) continue;
        if (cur[code] ? onKeyDown(e, code) : onKeyUp(e, code)) return true;
    }
    return false;
}

bool onKeyDown(Engine& e, int code) {
    GameModeState& gm = e.game;
    ShellState& sh = e.shell;
    if (playerServicesKey(e, code)) return true;
    if (gm.confirmOpen && confirmKey(e, code)) return true;
    // With a confirm question shown or the system menu open, leftover keys are swallowed so that
    // none reach the game behind.
    if (gm.confirmOpen == kConfirmShown || gm.systemMenuState == kSystemMenuOpen) return true;
    // Also true in a recollection; quick save below asks for PlayStory itself, while quick load
    // works from the title too.
    bool story = playKind(e) != PlayTitle;
    switch (code) {
    case key::Escape: onButtonDown(e, ButtonRight); return true;
    case key::Backspace:
        if (!story) return false;
        quickAction(e, QuickAction::Backlog);
        return true;
    case key::W:
        if (sh.keyLocks[LockScreenKey]) return false;
        SetScreenMode(e, currentScreenMode(e) == ScreenMaximized ? ScreenWindowed : ScreenMaximized);
        return true;
    case key::R:
        if (sh.keyLocks[LockReplayKey] || !story) return false;
        quickAction(e, QuickAction::ReplayVoice);
        return true;
    case key::Enter:
    case key::KeypadEnter: onButtonDown(e, ButtonLeft); return true;
    case key::LeftCtrl:
    case key::RightCtrl:
        stopVoice(e);
        e.message.skip = 1;
        e.message.skipHeldByCtrl = 1;
        // SkipMirror repeats the skip state in the S variables, so it is set and cleared with it,
        // here, in onKeyUp and on a click.
        e.vars.s[sysval::SkipMirror] = 1;
        return true;
    case key::A:
        if (sh.keyLocks[LockAutoKey] || !story) return false;
        quickAction(e, QuickAction::Auto);
        return true;
    case key::S:
        if (sh.keyLocks[LockSaveLoadKeys] || playKind(e) != PlayStory) return false;
        quickAction(e, QuickAction::QuickSave);
        return true;
    case key::L:
        if (sh.keyLocks[LockSaveLoadKeys]) return false;
        quickAction(e, QuickAction::QuickLoad);
        return true;
    case key::Space:
        if (!story) return false;
        if (gm.overlay == OverlayHidden) showMessageWindowAgain(e);
        else if (e.vars.s[sysval::WindowSetting] != 0) quickAction(e, QuickAction::HideWindow);
        return true;
    case key::Up:
    case key::Down:
        if (sh.keyLocks[LockArrowKeys]) return false;
        // The arrow keys move between the choices or click-map areas.
        if ((gm.mode == ModeChoice || gm.mode == ModeClickMap) && gm.overlay == OverlayNone) {
            // Handled before the story test below, so choices on the title screen take the arrow
            // keys as well.
            choiceKey(e, code == key::Up ? -1 : 1);
            return true;
        }
        if (!story) return false;
        // Up counts as a turn away from the player and looks back in the backlog; Down can advance
        // the text like a click.
        sh.wheel = code == key::Up ? kArrowKeyWheel : -kArrowKeyWheel;
        onWheel(e);
        return true;
    case key::PageUp:
        if (sh.keyLocks[LockPageKeys] || !story) return false;
        if (gm.overlay == OverlayWindowBacklog) {
            sh.wheel = kArrowKeyWheel;
            windowBacklogWheel(e);
        } else if (gm.mode >= ModePlay && gm.mode <= ModeClickMap) {
            openWindowBacklog(e);
        }
        return true;
    case key::PageDown:
        if (sh.keyLocks[LockPageKeys] || !story) return false;
        if (gm.overlay == OverlayWindowBacklog) {
            sh.wheel = -kArrowKeyWheel;
            windowBacklogWheel(e);
        }
        return true;
    default: return false;
    }
}

bool onKeyUp(Engine& e, int code) {
    if (code != key::LeftCtrl && code != key::RightCtrl) return false;
    e.message.skip = 0;
    e.message.skipHeldByCtrl = 0;
    e.vars.s[sysval::SkipMirror] = 0;
    return true;
}

bool onButtonDown(Engine& e, int bits) {
    GameModeState& gm = e.game;
    ShellState& sh = e.shell;
    // The system menu is offered the press before the mouseY test, so it also hears one above the
    // picture.
    if (gm.mode >= ModePlay && gm.mode <= ModeViewer && !choiceLocked(e) && systemMenuOffer(e, bits))
        return true;
    if (sh.mouseY < 0) return false;
    if (gm.confirmOpen) {
        confirmPress(e, bits);
        return true;
    }
    if (gm.systemMenuState == kSystemMenuOpen) {
        systemMenuPress(e, bits);
        return true;
    }
    int32_t& timedWait = timedWaitMs(e);
    // Cuts the wait short through the reference, and the same press still goes on to the handlers
    // below.
    if (timedWait != 0 && e.vars.s[sysval::NoShortening] == 0) timedWait = 0;
    if ((bits & ButtonLeft) && !voiceContinuesAfterClick(e)) stopVoice(e);
    if (gm.clickState == ClickAwaited) gm.clickState = ClickPressed;
    switch (gm.overlay) {
    case OverlayHidden: showMessageWindowAgain(e); return true;
    case OverlayBacklog: backlogScreenPress(e, bits); return true;
    case OverlayWindowBacklog: windowBacklogPress(e, bits); return true;
    case OverlayConfig: configPress(e, bits); return true;
    case OverlaySaveLoad: saveLoadPress(e, bits); return true;
    case OverlayPanic: closePanicScreen(e); return true;
    default: break;
    }
    // From here on a press would move the game itself; the overlays above still take theirs under
    // forced auto.
    if (e.vars.s[sysval::ForcedAuto] != 0 || gm.titleMode == TitleModeNoClicks) return false;
    switch (gm.mediaState) {
    case MediaUnskippable:
        // Despite the state's name, a press can skip this animation unless the lock is exactly 1.
        // It isn't consumed, so the step goes on.
        if (e.vars.s[sysval::SkipAnimationLock] != 1) skipFullScreenAnimation(e);
        return false;
    case MediaSkippableFade:
        e.vars.s[sysval::TransitionCut] = 1;
        setTransitionEffect(e, 0);
        gm.mediaState = MediaNone;
        deleteCapturedPicture(e);
        e.vars.s[sysval::TransitionSpeed] = 0;
        return true;
    default: break;
    }
    if (gm.symbolState == kSymbolTakesClick && (bits & ButtonLeft)) {
        symbolPress(e);
        return true;
    }
    switch (gm.mode) {
    case ModePlay:
        hurryText(e);
        if (outsidePicture(e)) return false;
        // A click during skip or auto mode only ends that mode; it takes another one to move the
        // text on.
        if (e.message.skip) {
            e.message.skip = 0;
            e.message.secondSkip = 0;
            e.vars.s[sysval::SkipMirror] = 0;
            redrawWindowParts(e);
            return true;
        }
        if (e.message.autoMode) {
            e.message.autoMode = 0;
            redrawWindowParts(e);
            return true;
        }
        if (windowPartsPress(e, bits)) return true;
        break;
    case ModeChoice:
        if (windowPartsPress(e, bits)) return true;
        [[fallthrough]];
    case ModeClickMap:
        // On a choice the parts were offered the press just above; a click map offers them only if
        // this allows it. What they leave goes to choicePress.
        if (clickMapAllowsWindowParts(e) && windowPartsPress(e, bits)) return true;
        choicePress(e, bits);
        return true;
    case ModeBattle:
        hurryText(e);
        battlePress(e, bits);
        return true;
    case ModeViewer: viewerPress(e, bits); return true;
    case ModeStaffRoll: staffRollPress(e, bits); return true;
    case ModeSceneTree: sceneTreePress(e, bits); return true;
    default: return false;
    }
    // The play click.
    if (!(bits & ButtonLeft)) return false;
    // Completing typed text takes one click, ending the page a second. A wait for voice or sound
    // effect ends at once, though an effect isn't stopped here; WaitExternal can't be clicked
    // away.
    switch (gm.waitKind) {
    case WaitRunning: showAllText(e); return true;
    case WaitPageClick:
        if (e.message.typing) showAllText(e);
        else {
            endMessagePage(e);
            gm.waitKind = WaitRunning;
        }
        return true;
    case WaitClick:
    case WaitVoice:
    case WaitEffect:
    case WaitVoiceAndEffect: gm.waitKind = WaitRunning; return true;
    case WaitExternal: return false;
    default: return true;
    }
}

bool onButtonUp(Engine& e, int bits) {
    GameModeState& gm = e.game;
    // The system menu hears each release, whatever is in front. Releases in play, battle and
    // viewer return false, so wheel and keys are still read in the same step.
    systemMenuRelease(e, bits);
    if (gm.overlay == OverlayBacklog) {
        backlogScreenRelease(e, bits);
        return true;
    }
    if (gm.overlay == OverlayConfig) {
        configRelease(e, bits);
        return true;
    }
    switch (gm.mode) {
    case ModePlay: windowPartsRelease(e, bits); return false;
    case ModeBattle: battleRelease(e, bits); return false;
    case ModeViewer: viewerRelease(e, bits); return false;
    case ModeSceneTree: sceneTreeRelease(e, bits); return true;
    default: return false;
    }
}

void onMouseMove(Engine& e) {
    GameModeState& gm = e.game;
    if (gm.confirmOpen) return confirmMove(e);
    if (gm.systemMenuState == kSystemMenuOpen) return systemMenuMove(e);
    switch (gm.overlay) {
    case OverlayBacklog: return backlogScreenMove(e);
    case OverlayConfig:
        systemMenuMove(e);
        return configMove(e);
    case OverlaySaveLoad:
        systemMenuMove(e);
        return saveLoadMove(e);
    default: break;
    }
    if (gm.mode >= ModePlay && gm.mode <= ModeViewer) systemMenuMove(e);
    switch (gm.mode) {
    case ModePlay: redrawWindowParts(e); break;
    case ModeChoice:
        redrawWindowParts(e);
        choiceHover(e);
        if (clickMapAllowsWindowParts(e)) redrawWindowParts(e);
        break;
    case ModeClickMap:
        choiceHover(e);
        if (clickMapAllowsWindowParts(e)) redrawWindowParts(e);
        break;
    case ModeBattle: battleMove(e); break;
    case ModeViewer: viewerMove(e); break;
    case ModeSceneTree: sceneTreeMove(e); break;
    default: break;
    }
}

bool onWheel(Engine& e) {
    GameModeState& gm = e.game;
    if (gm.systemMenuState == kSystemMenuOpen || fullScreenAnimationRunning(e)) return false;
    if (gm.confirmOpen) return true;
    if (gm.mode == ModeViewer) {
        viewerWheel(e);
        return true;
    }
    if (playKind(e) == PlayTitle || (playKind(e) == PlayRecollection && gm.mediaState != MediaNone)) return false;
    switch (gm.overlay) {
    case OverlayBacklog: backlogScreenWheel(e); return true;
    case OverlayWindowBacklog: windowBacklogWheel(e); return true;
    case OverlayHidden:
    case OverlayConfig:
    case OverlaySaveLoad:
    case OverlayPanic: return false;
    default: break;
    }
    if (gm.mode >= ModePlay && gm.mode <= ModeClickMap) {
        if (outsidePicture(e)) return false;
        // Negative is towards the player and may move the text on; positive opens a backlog, but
        // not while text is still being typed.
        if (e.shell.wheel < 0) return wheelAsClick(e);
        if (e.message.typing) return false;
        if (wheelOpensBacklogScreen(e)) openBacklogScreen(e);
        else openWindowBacklog(e);
        return true;
    }
    if (gm.mode == ModeBattle) {
        battleWheel(e);
        return true;
    }
    return false;
}

} // namespace qarn
