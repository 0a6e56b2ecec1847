// Window parts, quick buttons and the side-menu images around the message window.
#pragma once

#include "engine.h"

namespace qarn {

inline void redrawWindowParts(Engine&) {}
inline void resetWindowParts(Engine&) {}
inline void forgetMessageWindowKind(Engine&) {}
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
// Runs a quick action.
inline void quickAction(Engine&, QuickAction) {}
// Offers a button press to the quick buttons; true when one took it.
inline bool windowPartsPress(Engine&, int) { return false; }
inline void windowPartsRelease(Engine&, int) {}
inline void fadeInMessageWindow(Engine&, int) {}

// The quick buttons' states after the read state of the text changed.
inline void refreshQuickButtons(Engine&) {}
// Window change of a kind (TW_MODE, CHG_TW, TITLEMODE 1).
inline void changeWindow(Engine&, int) {}
// True while the message window fades in or out.
inline bool messageWindowFading(Engine&) { return false; }

} // namespace qarn
