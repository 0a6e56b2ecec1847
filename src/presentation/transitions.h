// Transitions and screen effects.
#pragma once

#include "shell/engine.h"

namespace qarn {

// The player skips the running masked fade.
inline void deleteCapturedPicture(Engine&) {}
inline void setTransitionEffect(Engine&, int) {}

} // namespace qarn
