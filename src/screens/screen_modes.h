// Screen modes: windowed, full screen and the maximized presentation.
// Not built yet: every hook below is marked QARN_NOT_BUILT and does nothing;
// one with a result returns the value for "nothing happened". The comments
// say what each hook is for.
#pragma once

#include "devtools/not_built.h"

namespace qarn {

struct Engine;

// 0 windowed, 1 full screen, 2 maximized.
inline int currentScreenMode(Engine& e) { QARN_NOT_BUILT(e, "currentScreenMode"); return 0; }
inline void SetScreenMode(Engine& e, int) { QARN_NOT_BUILT(e, "SetScreenMode"); }
inline void LeaveMaximized(Engine& e) { QARN_NOT_BUILT(e, "LeaveMaximized"); }
// Covers the margins the screen mode leaves around the game area with black bars.
inline void drawMarginBars(Engine& e) { QARN_NOT_BUILT(e, "drawMarginBars"); }
// The graphics were lost (the probe draw failed): the screen mode is applied again.
inline void reapplyScreenMode(Engine& e) { QARN_NOT_BUILT(e, "reapplyScreenMode"); }
// Restores the desktop state (taskbar) on exit.
inline void RestoreDesktop(Engine& e) { QARN_NOT_BUILT(e, "RestoreDesktop"); }

} // namespace qarn
