// Window parts, quick buttons and the side-menu images around the message window.
#pragma once

#include "shell/engine.h"

namespace qarn {

inline void redrawWindowParts(Engine&) {}
inline void resetWindowParts(Engine&) {}
inline void forgetMessageWindowKind(Engine&) {}
// Runs quick action n (2 hide the window, 3 backlog, 4 auto, 5 quick save, 6 quick load, 10 replay voice).
inline void quickAction(Engine&, int) {}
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
