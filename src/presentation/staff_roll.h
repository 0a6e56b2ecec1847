// The staff roll.
// Not built yet: every hook below is marked QARN_NOT_BUILT and does nothing;
// one with a result returns the value for "nothing happened". The comments
// say what each hook is for.
#pragma once

#include <string>

#include "devtools/not_built.h"

namespace qarn {

struct Engine;

inline void staffRollFrame(Engine& e) { QARN_NOT_BUILT(e, "staffRollFrame"); }
inline void staffRollPress(Engine& e, int) { QARN_NOT_BUILT(e, "staffRollPress"); }
inline void closeStaffRoll(Engine& e) { QARN_NOT_BUILT(e, "closeStaffRoll"); }

// The staff roll fed by the script while it runs: a text line, an empty
// line, its background, a pause (SLEEP); ROLLMODE starts (mode 7) and stops it.
inline void addRollLine(Engine& e, const std::string&) { QARN_NOT_BUILT(e, "addRollLine"); }
inline void addRollEmptyLine(Engine& e) { QARN_NOT_BUILT(e, "addRollEmptyLine"); }
inline void setRollBackground(Engine& e, const std::string&) { QARN_NOT_BUILT(e, "setRollBackground"); }
inline void pauseRoll(Engine& e, int) { QARN_NOT_BUILT(e, "pauseRoll"); }
inline void startStaffRoll(Engine& e, int, int, int) { QARN_NOT_BUILT(e, "startStaffRoll"); }
inline void stopStaffRoll(Engine& e) { QARN_NOT_BUILT(e, "stopStaffRoll"); }

} // namespace qarn
