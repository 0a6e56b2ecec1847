// Ctrl-C (SIGINT), SIGTERM and SIGHUP as a quit request: the handler only
// sets a flag, which the platforms' event step reads and reports as a closed
// window, so the normal exit steps run. A second signal while the first is
// still pending ends the program at once (the default action).
#pragma once

namespace qarn {

void installQuitSignalHandlers();
bool quitSignalReceived();

} // namespace qarn
