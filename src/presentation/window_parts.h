// Window parts, quick buttons and the side-menu images around the message
// window.
//
// Quick button i (0-15) is the picture "SYS_QB%02dA" of file number i + 1
// (absent when that picture does not exist; a missing number leaves a gap),
// with "B" (hovered, style 0 only) and "C" (on). Options of the game
// configuration as the buttons read them:
//   byte 614 (non-zero)  the button positions are on the screen, else they
//                        are relative to the message window;
//   byte 622             the pop size in percent (0 none, at most 100);
//   byte 623 bit 0       during a recollection buttons 4-7 are drawn at
//                        alpha 128 (else they are not drawn);
//            bits 1-2    the auto level's source: 0 or 1 the auto-speed
//                        setting G69, 2 255 minus it;
//   624-687              the positions; (0, 0) is "no position".
// The button style, its hover offset and the side-menu switch come with
// the system definition file.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "devtools/not_built.h"
#include "presentation/message_window.h"

namespace qarn {

struct Engine;

constexpr int kQuickButtons = 16;
constexpr int kMaxPopSize = 100;

// QuickButton::state.
enum QuickButtonState : int32_t { ButtonAbsent = -1, ButtonNormal = 0, ButtonHovered = 1, ButtonOn = 2 };

struct QuickButton {
    std::array<WindowPicture, 3> pictures; // "A", "B", "C"
    int32_t state = ButtonAbsent;
    int32_t pop = 0;
    int32_t x = 0, y = 0;
    bool positioned = false;
};

struct WindowPartsState {
    std::array<QuickButton, kQuickButtons> buttons;
    int32_t hovered = 0;       // 0 none, else button index + 1
    int32_t style = 0;         // QB_TYPE: 0 per-button hover pictures, 1 the common ones
    int32_t hoverOffsetX = 0, hoverOffsetY = 0; // QB_OM_OFS
    bool sideMenu = false;     // SIDE_MENU is set: its pictures are loaded
    bool loaded = false;
    WindowPicture winParts, hoverCommon, hoverCommon2; // "win_parts", "SYS_QB_ON", "SYS_QB_ON2"
    WindowPicture choiceFrame, choiceFrameHover;       // "sys_sel" (or made), "sys_sel2"
    std::array<WindowPicture, 5> sideMenuPictures;     // BASE, CLICK, NONE, ON, OFF
    WindowPicture panic;                                // "PANIC.BMP" while shown
    std::string lastVoice;                              // for the voice-replay button
};

// Loads every window part (start-up), then window type 0 and an empty message.
void buildWindowParts(Engine& e);
// The hover of the quick buttons, updated from the mouse.
void redrawWindowParts(Engine& e);
// Draws the buttons beside the message window (the message-window pass).
void drawWindowParts(Engine& e);
// No button hovered or on, no pops.
void resetWindowParts(Engine& e);
// The message window's type is forgotten (S803 = -1).
void forgetMessageWindowKind(Engine& e);
// The actions of the quick buttons, by the number the buttons and keys use.
enum class QuickAction : int {
    Skip = 1,
    HideWindow = 2,
    Backlog = 3,
    Auto = 4,
    QuickSave = 5,
    QuickLoad = 6,
    Save = 7,
    Load = 8,
    Config = 9,
    ReplayVoice = 10,
    ReturnToTitle = 11,
    GameHookA = 12,
    GameHookB = 13,
    ReturnToTitleB = 14,
    ReturnToTitleC = 15,
    Panic = 16,
};
// Runs a quick action (presentation/quick_actions.cpp).
void quickAction(Engine& e, QuickAction action);
// Offers a button press to the quick buttons; true when one took it.
bool windowPartsPress(Engine& e, int buttons);
void windowPartsRelease(Engine& e, int buttons);
// Shows the hidden message window again with a fade of this many ms.
void fadeInMessageWindow(Engine& e, int ms);
// The panic screen: shown by quick action 16, closed by any button press.
void closePanicScreen(Engine& e);
void drawPanicScreen(Engine& e);

// The quick buttons' states after the read state of the text changed.
void refreshQuickButtons(Engine& e);
// Window change of a kind (TW_MODE, CHG_TW, TITLEMODE 1).
void changeWindow(Engine& e, int kind);
// True while the message window fades in or out.
bool messageWindowFading(Engine& e);
// A frame picture of w x h made from "win_parts" (a new pixel image, or -1).
int makeWindowFrame(Engine& e, int w, int h);
// Remakes the graphics of the window parts from their pixel images (the
// rebuild of all graphics).
void recreateWindowGraphics(Engine& e);

} // namespace qarn
