// Start-up preparation of the battle mini-game.
#pragma once

namespace qarn {
struct Engine;
inline void initBattle(Engine&) {}
} // namespace qarn
