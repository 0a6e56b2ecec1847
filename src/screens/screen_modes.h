// Screen modes: windowed, full screen and the maximized presentation.
#pragma once

#include "engine.h"

namespace qarn {

// 0 windowed, 1 full screen, 2 maximized.
inline int currentScreenMode(Engine&) { return 0; }
inline void SetScreenMode(Engine&, int) {}
inline void LeaveMaximized(Engine&) {}
// Restores the desktop state (taskbar) on exit.
inline void RestoreDesktop(Engine&) {}

} // namespace qarn
