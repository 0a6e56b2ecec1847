// Full-screen animations and movies of the ANIM command.
#pragma once

#include "shell/engine.h"

namespace qarn {

// Ends a running full-screen animation or movie after the player clicked.
inline void skipFullScreenAnimation(Engine&) {}
inline bool fullScreenAnimationRunning(Engine&) { return false; }
inline bool movieOpen(Engine&) { return false; }

} // namespace qarn
