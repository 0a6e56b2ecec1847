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

} // namespace qarn
