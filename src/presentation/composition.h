// Per-frame composition of the game picture: background, sprites, objects, symbols, message window, window parts and the running transition.
#pragma once

#include "engine.h"

namespace qarn {

inline void composeFrame(Engine&) {}

} // namespace qarn
