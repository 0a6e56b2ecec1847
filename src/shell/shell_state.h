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

    // KeyLocks from the game configuration: non-zero switches a shortcut
    // off: [0] W, [1] S and L, [2] A, [3] R, [4] Up/Down, [5] Page Up/Down.
    int32_t keyLocks[6] = {};
    // Window resize policy from the game configuration: 0 free, 1 fixed,
    // 2 enlarge only.
    int32_t resizePolicy = 0;

    // Keyboard: two held-state tables and the index of the current one.
    uint8_t keyTables[2][256] = {};
    int32_t keyTableIndex = 0;
    // Whether the "標準サイズ" menu item is shown.
    bool standardSizeShown = false;
    // The overlay of the previous frame (frame step D.5).
    int32_t previousOverlay = 0;
};

enum GameMode : int32_t {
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

struct GameModeState {
    int32_t mode = ModePlay;
    int32_t overlay = OverlayNone;
    int32_t symbolState = 0;
    int32_t confirmOpen = 0;
    int32_t systemMenuState = 0;
    int32_t waitKind = WaitRunning;
    int32_t mediaState = 0;
    int32_t extraSteps = 0;
    int32_t yieldNow = 0;
    int32_t clickState = 0;
    int32_t titleMode = 0;
};

} // namespace qarn
