// Emptying the backlog for a new game.
#pragma once

namespace qarn {
struct Engine;
inline void resetBacklog(Engine&) {}
} // namespace qarn
