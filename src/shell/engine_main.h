// The program entry: the single-instance guard, the window set-up, the
// start-up sequence, the main loop and the exit steps.
#pragma once

namespace qarn {

struct Engine;

// Runs the game; returns 0 in every case the program ends normally (also
// when another copy runs or the configuration is missing).
int engineMain(Engine& engine);

} // namespace qarn
