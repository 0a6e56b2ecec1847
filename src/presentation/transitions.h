// Transitions and screen effects.
#pragma once

#include <string>

#include "engine.h"

namespace qarn {

// The player skips the running masked fade.
inline void deleteCapturedPicture(Engine&) {}
inline void setTransitionEffect(Engine&, int) {}

// ---- Operations of the script commands ----
// SHAKE kind (1-based), amplitude, frames; mediaState is 1 while it runs.
inline void startShake(Engine&, int, int, int) {}
// MASK: the named transition mask ("" releases it); MAKE_MASK n.
inline void loadTransitionMask(Engine&, const std::string&) {}
inline void makeTransitionMask(Engine&, int) {}
// UPDATE: the screen update with an effect.
inline void updateScreen(Engine&, int) {}
// MFADE: the masked fade with its number and picture.
inline void maskedFade(Engine&, int, const std::string&) {}

} // namespace qarn
