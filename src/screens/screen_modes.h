// Screen modes: windowed, full screen and the maximized presentation.
#pragma once

#include "devtools/not_built.h"

namespace qarn {

struct Engine;

// 0 windowed, 1 full screen, 2 maximized.
inline int currentScreenMode(Engine& e) { QARN_NOT_BUILT(e, "currentScreenMode"); return 0; }
inline void SetScreenMode(Engine& e, int) { QARN_NOT_BUILT(e, "SetScreenMode"); }
inline void LeaveMaximized(Engine& e) { QARN_NOT_BUILT(e, "LeaveMaximized"); }
// Restores the desktop state (taskbar) on exit.
inline void RestoreDesktop(Engine& e) { QARN_NOT_BUILT(e, "RestoreDesktop"); }

} // namespace qarn
