// Per-frame composition of the game picture: background, sprites, objects,
// symbols, message window, window parts and the running transition.
// Not built yet: every hook below is marked QARN_NOT_BUILT and does nothing;
// one with a result returns the value for "nothing happened". The comments
// say what each hook is for.
#pragma once

#include "devtools/not_built.h"

namespace qarn {

struct Engine;

inline void composeFrame(Engine& e) { QARN_NOT_BUILT(e, "composeFrame"); }

} // namespace qarn
