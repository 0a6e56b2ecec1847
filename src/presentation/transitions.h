// Transitions and screen effects.
// Not built yet: every hook below is marked QARN_NOT_BUILT and does nothing;
// one with a result returns the value for "nothing happened". The comments
// say what each hook is for.
#pragma once

#include <string>

#include "devtools/not_built.h"

namespace qarn {

struct Engine;

// The player skips the running masked fade.
inline void deleteCapturedPicture(Engine& e) { QARN_NOT_BUILT(e, "deleteCapturedPicture"); }
inline void setTransitionEffect(Engine& e, int) { QARN_NOT_BUILT(e, "setTransitionEffect"); }
// The screen shake's offsets for this frame (0, 0 when none runs).
inline void shakeOffsets(Engine& e, int& x, int& y) { QARN_NOT_BUILT(e, "shakeOffsets"); x = 0; y = 0; }
// The background jitter for this frame (shake type 4), added to the plain
// background picture and its parts only (0, 0 when none runs).
inline void backgroundJitter(Engine& e, int& x, int& y) { QARN_NOT_BUILT(e, "backgroundJitter"); x = 0; y = 0; }
// Draws the running transition over the composed picture.
inline void drawTransition(Engine& e) { QARN_NOT_BUILT(e, "drawTransition"); }

// ---- Operations of the script commands ----
// SHAKE kind (1-based), amplitude, frames; mediaState is 1 while it runs.
inline void startShake(Engine& e, int, int, int) { QARN_NOT_BUILT(e, "startShake"); }
// MASK: the named transition mask ("" releases it); MAKE_MASK n.
inline void loadTransitionMask(Engine& e, const std::string&) { QARN_NOT_BUILT(e, "loadTransitionMask"); }
inline void makeTransitionMask(Engine& e, int) { QARN_NOT_BUILT(e, "makeTransitionMask"); }
// UPDATE: the screen update with an effect.
inline void updateScreen(Engine& e, int) { QARN_NOT_BUILT(e, "updateScreen"); }
// MFADE: the masked fade with its number and picture.
inline void maskedFade(Engine& e, int, const std::string&) { QARN_NOT_BUILT(e, "maskedFade"); }

} // namespace qarn
