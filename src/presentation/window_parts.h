// Window parts, quick buttons and the side-menu images around the message
// window.
// Not built yet: every hook below is marked QARN_NOT_BUILT and does nothing;
// one with a result returns the value for "nothing happened". The comments
// say what each hook is for.
#pragma once

#include "devtools/not_built.h"

namespace qarn {

struct Engine;

inline void redrawWindowParts(Engine& e) { QARN_NOT_BUILT(e, "redrawWindowParts"); }
// Draws the window parts (buttons beside the message window).
inline void drawWindowParts(Engine& e) { QARN_NOT_BUILT(e, "drawWindowParts"); }
inline void resetWindowParts(Engine& e) { QARN_NOT_BUILT(e, "resetWindowParts"); }
inline void forgetMessageWindowKind(Engine& e) { QARN_NOT_BUILT(e, "forgetMessageWindowKind"); }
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
// Runs a quick action. Built: the quick save (its done message through the
// confirmation dialog), the quick load and the save and load screens; the
// others are still marked QARN_NOT_BUILT (presentation/quick_actions.cpp).
void quickAction(Engine& e, QuickAction action);
// Offers a button press to the quick buttons; true when one took it.
inline bool windowPartsPress(Engine& e, int) { QARN_NOT_BUILT(e, "windowPartsPress"); return false; }
inline void windowPartsRelease(Engine& e, int) { QARN_NOT_BUILT(e, "windowPartsRelease"); }
inline void fadeInMessageWindow(Engine& e, int) { QARN_NOT_BUILT(e, "fadeInMessageWindow"); }

// The quick buttons' states after the read state of the text changed.
inline void refreshQuickButtons(Engine& e) { QARN_NOT_BUILT(e, "refreshQuickButtons"); }
// Window change of a kind (TW_MODE, CHG_TW, TITLEMODE 1).
inline void changeWindow(Engine& e, int) { QARN_NOT_BUILT(e, "changeWindow"); }
// True while the message window fades in or out.
inline bool messageWindowFading(Engine& e) { QARN_NOT_BUILT(e, "messageWindowFading"); return false; }

// Builds the window parts (message window frames, quick buttons) at start-up.
inline void buildWindowParts(Engine& e) { QARN_NOT_BUILT(e, "buildWindowParts"); }
// Remakes the graphics of the message window, window parts, buttons and
// dialogs from their pixel images (the rebuild of all graphics).
inline void recreateWindowGraphics(Engine& e) { QARN_NOT_BUILT(e, "recreateWindowGraphics"); }

} // namespace qarn
