// The configuration screen.
// Not built yet: every hook below but setDefaultSettings (config_defaults.cpp)
// is marked QARN_NOT_BUILT and does nothing;
// one with a result returns the value for "nothing happened". The comments
// say what each hook is for.
#pragma once

#include "devtools/not_built.h"

namespace qarn {

struct Engine;

inline void configScreenFrame(Engine& e) { QARN_NOT_BUILT(e, "configScreenFrame"); }
inline void configPress(Engine& e, int) { QARN_NOT_BUILT(e, "configPress"); }
inline void configRelease(Engine& e, int) { QARN_NOT_BUILT(e, "configRelease"); }
inline void configMove(Engine& e) { QARN_NOT_BUILT(e, "configMove"); }
inline void OpenConfig(Engine& e) { QARN_NOT_BUILT(e, "OpenConfig"); }
inline void CloseConfig(Engine& e) { QARN_NOT_BUILT(e, "CloseConfig"); }
// The settings G take their defaults (no global data file at start-up):
// the game configuration's default bytes, the registry's sound-while-inactive
// value; the text and auto speeds are left unset (setting::Unset) for the
// start-up to fill once the system definition file is read.
void setDefaultSettings(Engine& e);
// Game options that change input handling (voice continues after a click, the wheel opens the backlog screen).
inline bool voiceContinuesAfterClick(Engine& e) {
    QARN_NOT_BUILT(e, "voiceContinuesAfterClick");
    return false;
}
bool wheelOpensBacklogScreen(Engine& e);

} // namespace qarn
