// The staff roll.
#pragma once

#include <string>

#include "engine.h"

namespace qarn {

inline void staffRollFrame(Engine&) {}
inline void staffRollPress(Engine&, int) {}
inline void closeStaffRoll(Engine&) {}

// The staff roll fed by the script while it runs: a text line, an empty
// line, its background, a pause (SLEEP); ROLLMODE starts (mode 7) and stops it.
inline void addRollLine(Engine&, const std::string&) {}
inline void addRollEmptyLine(Engine&) {}
inline void setRollBackground(Engine&, const std::string&) {}
inline void pauseRoll(Engine&, int) {}
inline void startStaffRoll(Engine&, int, int, int) {}
inline void stopStaffRoll(Engine&) {}

} // namespace qarn
