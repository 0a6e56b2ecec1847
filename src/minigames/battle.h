// The battle mini-game.
// Not built yet: every hook below is marked QARN_NOT_BUILT and does nothing;
// one with a result returns the value for "nothing happened". The comments
// say what each hook is for.
#pragma once

#include <string>

#include "devtools/not_built.h"

namespace qarn {

struct Engine;

inline void battlePress(Engine& e, int) { QARN_NOT_BUILT(e, "battlePress"); }
inline void battleRelease(Engine& e, int) { QARN_NOT_BUILT(e, "battleRelease"); }
inline void battleMove(Engine& e) { QARN_NOT_BUILT(e, "battleMove"); }
inline void battleWheel(Engine& e) { QARN_NOT_BUILT(e, "battleWheel"); }
inline void closeBattle(Engine& e) { QARN_NOT_BUILT(e, "closeBattle"); }

// MAP: start the battle with the named definition.
inline void startBattle(Engine& e, const std::string&) { QARN_NOT_BUILT(e, "startBattle"); }

// Start-up preparation of the battle.
inline void initBattle(Engine& e) { QARN_NOT_BUILT(e, "initBattle"); }

} // namespace qarn
