// Starting the sound channels at start-up.
#pragma once

namespace qarn {
struct Engine;
// False when sound cannot start (the game then runs silent).
inline bool startSound(Engine&) { return true; }
} // namespace qarn
