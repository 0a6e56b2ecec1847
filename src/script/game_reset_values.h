// Start values of a new game written into the variable banks.
#pragma once

#include "devtools/not_built.h"

namespace qarn {
struct Engine;
// The ten configured start values S40-S49. Nothing in the game
// configuration or the settings store names them yet, so they stay as the
// reset left them.
inline void copyStartValues(Engine& e) { QARN_NOT_BUILT(e, "copyStartValues"); }
// Each game option's mirror variable (configuration 1216 + 34g; 0: the
// option is off) takes the option's current value G86 + g.
void setOptionMirrorVariables(Engine& engine);
} // namespace qarn
