// The staff roll.
#pragma once

#include "shell/engine.h"

namespace qarn {

inline void staffRollFrame(Engine&) {}
inline void staffRollPress(Engine&, int) {}
inline void closeStaffRoll(Engine&) {}

} // namespace qarn
