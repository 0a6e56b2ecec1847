// Start values of a new game written into the variable banks.
#pragma once

namespace qarn {
struct Engine;
// The ten configured start values S40-S49.
inline void copyStartValues(Engine&) {}
// Each game option's mirror variable (configuration 1216 + 34g) takes the
// option's current value.
inline void setOptionMirrorVariables(Engine&) {}
} // namespace qarn
