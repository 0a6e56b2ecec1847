// The battle mini-game.
#pragma once

#include <string>

#include "engine.h"

namespace qarn {

inline void battlePress(Engine&, int) {}
inline void battleRelease(Engine&, int) {}
inline void battleMove(Engine&) {}
inline void battleWheel(Engine&) {}
inline void closeBattle(Engine&) {}

// MAP: start the battle with the named definition.
inline void startBattle(Engine&, const std::string&) {}

} // namespace qarn
