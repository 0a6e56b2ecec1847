// The configuration screen.
#pragma once

#include "engine.h"

namespace qarn {

inline void configScreenFrame(Engine&) {}
inline void configPress(Engine&, int) {}
inline void configRelease(Engine&, int) {}
inline void configMove(Engine&) {}
inline void OpenConfig(Engine&) {}
inline void CloseConfig(Engine&) {}
// Game options that change input handling (voice continues after a click, the wheel opens the backlog screen).
inline bool voiceContinuesAfterClick(Engine&) { return false; }
inline bool wheelOpensBacklogScreen(Engine&) { return false; }

} // namespace qarn
