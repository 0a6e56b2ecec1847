// System sounds: 1 decide, 2 cancel, 3 settings accepted, 4 hover, 5 a
// screen opens, 6 a screen closes.
// Not built yet: the hook below is marked QARN_NOT_BUILT and does nothing.
#pragma once

#include "devtools/not_built.h"

namespace qarn {

struct Engine;

inline void playSystemSound(Engine& e, int) { QARN_NOT_BUILT(e, "playSystemSound"); }

} // namespace qarn
