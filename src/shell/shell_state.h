// The two engine-wide records of the shell: timing, input snapshot, screen
// geometry and window scale (ShellState), and which game mode and overlay own
// the frame (GameModeState).
#pragma once

#include <cstdint>

namespace qarn {

enum class PacingMode : int32_t {
    Double = 0,     // 120 Hz or more: present, then sleep as long again
    HighRate = 1,   // 61-119 Hz: present waits for the vertical blank
    Sixty = 2,      // 59-60 Hz
    Thirty = 3,     // 29-58 Hz: two logical frames a pass
    Cinema = 4,     // 24-28 Hz: two, and three when frameCounter mod 4 = 3
    Slow = 5,       // 20-23 Hz: as Double
};

// Bits of ShellState::mouseButtons and of the button handlers' bit sets.
enum MouseButton : int32_t {
    ButtonLeft = 1,
    ButtonRight = 2,
    ButtonMiddle = 4,
};

// Indices of ShellState::keyLocks: which keyboard shortcut a lock switches off.
enum KeyLock : int {
    LockScreenKey = 0,  // W
    LockSaveLoadKeys = 1, // S and L
    LockAutoKey = 2,    // A
    LockReplayKey = 3,  // R
    LockArrowKeys = 4,  // Up and Down
    LockPageKeys = 5,   // Page Up and Page Down
};

// ShellState::resizePolicy, as the game configuration stores it.
enum ResizePolicy : int32_t {
    ResizeFree = 0,
    ResizeFixed = 1,
    ResizeEnlargeOnly = 2,
};

// The wheel notches the Up and Down arrow keys stand for.
constexpr int32_t kArrowKeyWheel = 2;

struct ShellState {
    int32_t frameStartMs = 0;
    int32_t frameCounter = 0;
    int32_t lagFrames = 0;
    int32_t mouseButtons = 0;
    int32_t mouseX = 0, mouseY = 0;
    int32_t wheel = 0;
    int32_t rawMouseX = 0, rawMouseY = 0;
    int32_t shiftHeld = 0, ctrlHeld = 0;
    int32_t screenWidth = 640, screenHeight = 480;
    int32_t drawOffsetX = 0, drawOffsetY = 0;
    int32_t desktopWidth = 0, desktopHeight = 0;
    int32_t quitRequested = 0;
    // The program's exit status (ExitStatus); set by a fatal problem.
    int32_t exitStatus = 0;
    double windowScale = 1.0;
    int32_t msPerRefresh = 16;
    PacingMode pacingMode = PacingMode::Sixty;
    int32_t refreshHz = 60;
    int32_t rollRunsScript = 0;
    uint8_t windowActive = 1;

    // KeyLocks from the game configuration, indexed by KeyLock: non-zero
    // switches that shortcut off.
    int32_t keyLocks[6] = {};
    // Window resize policy from the game configuration (ResizePolicy).
    int32_t resizePolicy = ResizeFree;

    // Keyboard: two held-state tables and the index of the current one.
    uint8_t keyTables[2][256] = {};
    int32_t keyTableIndex = 0;
    // Whether the "標準サイズ" menu item is shown.
    bool standardSizeShown = false;
    // The overlay of the previous frame (frame step D.5).
    int32_t previousOverlay = 0;
};

enum GameMode : int32_t {
    ModeStopped = 0, // nothing runs: play stopped (a stray "}", a RETURN without a caller, a block nested too deep)
    ModePlay = 1,
    ModeChoice = 2,
    ModeClickMap = 3,
    ModeBattle = 4,
    ModeViewer = 5,
    ModeStaffRoll = 7,
    ModeSceneTree = 9,
};

enum Overlay : int32_t {
    OverlayNone = 0,
    OverlayHidden = 1,
    OverlayBacklog = 2,
    OverlayWindowBacklog = 3,
    OverlayConfig = 4,
    OverlaySaveLoad = 5,
    OverlayPanic = 7, // the panic picture hides the game
};

enum WaitKind : int32_t {
    WaitRunning = 0,
    WaitPageClick = 1,
    WaitClick = 2,
    WaitVoice = 3,
    WaitEffect = 4,
    WaitVoiceAndEffect = 5,
    WaitExternal = 6,
    WaitLayerFlag = 7,
};

// GameModeState::mediaState: what full-screen effect lies in front of play.
enum MediaState : int32_t {
    MediaNone = 0,
    MediaUnskippable = 1, // ANIM animation or movie, a shake, a fade the player may not skip
    MediaSkippableFade = 2, // a masked fade that a click skips
    MediaEffectQueued = 3, // a display effect started while one was running
};

// GameModeState::systemMenuState: the value at which the open menu takes all input.
constexpr int32_t kSystemMenuOpen = 3;
// GameModeState::confirmOpen: a confirmation dialog is open (any non-zero
// value); at this value it also swallows every key.
constexpr int32_t kConfirmShown = 1;
// GameModeState::symbolState: a left click goes to the manga symbols first.
constexpr int32_t kSymbolTakesClick = 2;

// GameModeState::clickState: the message window's "=" click wait.
enum ClickState : int32_t {
    ClickNone = 0,
    ClickAwaited = 1,  // the message pauses for a button press
    ClickPressed = 2,  // a press came; the message goes on
};

// GameModeState::titleMode: the value of the last TITLEMODE command.
enum TitleMode : int32_t {
    TitleModeStory = 0,
    TitleModeTitle = 1,     // the title: also set when the game returns to it
    TitleModeKeep = 2,
    TitleModeNoClicks = 3,  // button presses in play pass unhandled
};

struct GameModeState {
    int32_t mode = ModePlay;
    int32_t overlay = OverlayNone;
    int32_t symbolState = 0;
    int32_t confirmOpen = 0;
    int32_t systemMenuState = 0;
    int32_t waitKind = WaitRunning;
    int32_t mediaState = MediaNone;
    int32_t extraSteps = 0;
    int32_t yieldNow = 0;
    int32_t clickState = ClickNone;
    int32_t titleMode = TitleModeStory;
};

} // namespace qarn
