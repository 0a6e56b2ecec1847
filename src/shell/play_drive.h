// The play-mode drive: runs script records back to back until one waits, 12
// ms of the frame are spent or the frame's record cap is reached, and ends
// the waits whose condition passed.
#pragma once

namespace qarn {

struct Engine;

void playDrive(Engine& engine);

} // namespace qarn
