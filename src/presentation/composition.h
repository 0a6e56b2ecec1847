// Per-frame composition of the game picture: background, sprites, objects, symbols, message window, window parts and the running transition.
#pragma once

#include "devtools/not_built.h"

namespace qarn {

struct Engine;

inline void composeFrame(Engine& e) { QARN_NOT_BUILT(e, "composeFrame"); }

} // namespace qarn
