// Returning to an empty play state, and releasing the resources that scenes
// share.
#pragma once

namespace qarn {

struct Engine;

// Closes every screen and returns to an empty play state.
void resetToPlay(Engine& engine);
// Empties the image store and releases the background-voice handles.
void reloadSharedResources(Engine& engine);

} // namespace qarn
