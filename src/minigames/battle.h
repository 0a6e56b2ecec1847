// The battle mini-game.
#pragma once

#include "shell/engine.h"

namespace qarn {

inline void battlePress(Engine&, int) {}
inline void battleRelease(Engine&, int) {}
inline void battleMove(Engine&) {}
inline void battleWheel(Engine&) {}
inline void closeBattle(Engine&) {}

} // namespace qarn
