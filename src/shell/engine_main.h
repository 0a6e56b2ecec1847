// The program entry: the single-instance guard, the window set-up, the
// start-up sequence, the main loop and the exit steps.
#pragma once

namespace qarn {

struct Engine;

// Runs the game; returns the exit status (shell/exit_status.h): 0 when the
// program ends normally, also when another copy runs or the game folder has
// no configuration file; a fatal problem's own code otherwise.
int engineMain(Engine& engine);

} // namespace qarn
