// The platform layer: window, presentation, input, timing, menu bar and
// message boxes behind one interface. Two back-ends implement it: SDL2 for
// play and a headless one (virtual clock, scripted input) for tests.
//
// Coordinates handed to the engine are game-screen coordinates: the platform
// maps the pointer through the same transform that places the picture in the
// window (scaling, letterboxing, the menu strip), so the engine never sees
// window pixels.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/menu_bar.h"
#include "platform/sound_mixer.h"

namespace qarn {

struct LocalDateTime {
    int year = 0, month = 0, day = 0, weekday = 0; // weekday 0 = Sunday
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

struct DisplayRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// One display mode as the platform lists it.
struct DisplayModeInfo {
    int width = 0, height = 0, bitsPerPixel = 0, refreshHz = 0;
};

// How the window presents the picture: a framed window with the menu strip,
// exclusive full screen at a display mode, or a borderless window covering
// the desktop.
enum class Presentation { Windowed, FullScreen, Desktop };

// What the engine asks of the window before it starts.
struct WindowOptions {
    int width = 640, height = 480;   // game-screen size (the back buffer)
    bool resizable = true;           // user may resize, picture scaled to fit
    double scale = 1.0;              // initial window scale
    bool windowed = true;
    std::string titleSjis;           // window title as Shift-JIS bytes
    int iconResource = 186;          // the engine's icon
    // Whole-multiple scaling: the picture is shown at the largest whole
    // multiple of the game size that fits, with sharp pixels.
    bool integerScale = false;
};

// Game-controller buttons as the platform reports them (a bit set), named
// after SDL's game-controller layout (A bottom, B right, X left, Y top).
namespace pad {
constexpr int A = 1 << 0, B = 1 << 1, X = 1 << 2, Y = 1 << 3, Back = 1 << 4, Start = 1 << 5,
              LeftShoulder = 1 << 6, RightShoulder = 1 << 7, Up = 1 << 8, Down = 1 << 9,
              Left = 1 << 10, Right = 1 << 11;
}

// Key codes are the engine's keyboard codes (scan-code numbering):
// Escape 1, Backspace 14, W 17, R 19, Enter 28, Ctrl 29 and 157, A 30, S 31,
// L 38, Shift 42 and 54, Space 57, keypad Enter 156, Up 200, Page Up 201,
// Down 208, Page Down 209.
namespace key {
constexpr int Escape = 1, Backspace = 14, Q = 16, W = 17, E = 18, R = 19, T = 20, Y = 21, U = 22,
              I = 23, O = 24, P = 25, Enter = 28, LeftCtrl = 29, A = 30, S = 31, D = 32, F = 33,
              G = 34, H = 35, J = 36, K = 37, L = 38, LeftShift = 42, Z = 44, X = 45, C = 46,
              V = 47, B = 48, N = 49, M = 50, RightShift = 54, Space = 57, F1 = 59, F5 = 63,
              F10 = 68, F11 = 87, F12 = 88, KeypadEnter = 156,
              RightCtrl = 157, Up = 200, PageUp = 201, Left = 203, Right = 205, Down = 208,
              PageDown = 209;
}

class Platform {
public:
    virtual ~Platform() = default;

    // --- clock ---
    virtual int32_t nowMs() = 0;                // millisecond counter
    virtual void sleepMs(int ms) = 0;
    virtual LocalDateTime localTime() = 0;

    // --- life cycle and window ---
    virtual bool start(const WindowOptions& options) = 0; // false: failure
    virtual void shutdown() = 0;
    virtual void setTitle(const std::string& titleSjis) = 0;
    virtual void setResizable(bool resizable) = 0;
    // Pumps window events. -1 once the window was closed (end the program).
    virtual int pump() = 0;
    virtual double windowScale() = 0;
    virtual void setWindowScale(double scale) = 0;
    virtual DisplayRect desktopSize() = 0;
    virtual DisplayRect workArea() = 0;
    virtual int refreshRate() = 0;              // Hz as reported; 0 when unknown
    virtual bool windowed() = 0;
    // --- screen modes ---
    // The display modes (index 0, 1, ... until false).
    virtual bool displayMode(int /*index*/, DisplayModeInfo& /*mode*/) { return false; }
    // Switches the presentation; for FullScreen, width x height is the
    // display mode wanted. False when the switch failed (the window stays
    // as it was).
    virtual bool setPresentation(Presentation /*p*/, int /*width*/, int /*height*/) { return false; }
    // Shows the back buffer (BGRA, width x height, pitch width*4); waits for
    // the vertical blank or sleeps to the next refresh deadline.
    virtual void present(const uint32_t* bgra, int width, int height) = 0;

    // --- input ---
    virtual void pointer(int& x, int& y) = 0;   // game-screen coordinates
    // Moves the pointer to a game-screen position (inside the picture).
    virtual void warpPointer(int x, int y) = 0;
    virtual int mouseButtons() = 0;             // bits 1 left, 2 right, 4 middle
    virtual int takeWheel() = 0;                // notches since the last read
    // Game-controller buttons held or pressed since the last read (pad::
    // bits, all controllers together).
    virtual int padButtons() = 0;
    virtual void keyTable(uint8_t table[256]) = 0;
    virtual bool windowActive() = 0;
    virtual int droppedFileCount() = 0;
    virtual bool takeDroppedFile(std::string& pathUtf8) = 0;
    virtual void forgetDroppedFiles() = 0;
    // Committed text input since the last read (UTF-8).
    virtual std::string takeTextInput() = 0;

    // --- sound ---
    // The mixer every sound plays through; it lives as long as the platform.
    SoundMixer& mixer() { return mixer_; }
    // Opens the audio output for the mixer; false when no output opens (the
    // engine then runs silent). The device back-end mixes on its own thread.
    virtual bool openAudio() = 0;
    virtual void closeAudio() = 0;
    // Called once a frame: the headless back-end mixes exactly the samples
    // of the virtual time since the last call.
    virtual void feedAudio() {}

    // --- menu bar and messages ---
    MenuBar& menuBar() { return menuBar_; }
    const MenuBar& menuBar() const { return menuBar_; }
    // Called when the drawing surfaces were lost and every graphic must be
    // rebuilt from its pixels.
    void setSurfaceLostHandler(std::function<void()> handler) { surfaceLost_ = std::move(handler); }
    // A message box (texts as Shift-JIS). Headless: standard error, no wait.
    virtual void messageBox(const std::string& textSjis, const std::string& titleSjis) = 0;
    // Puts a text on the desktop's clipboard (UTF-8). False when it could not.
    virtual bool setClipboardText(const std::string& utf8) = 0;
    // A short line for the player or game maker shown over the bottom of the
    // picture in windowed mode, never inside the game picture itself ("" hides it).
    virtual void setNoticeLine(const std::string& utf8) = 0;
    // Switches whole-multiple scaling on or off for the running window.
    virtual void setIntegerScale(bool on) = 0;

protected:
    MenuBar menuBar_;
    SoundMixer mixer_;
    std::function<void()> surfaceLost_;
};

} // namespace qarn
