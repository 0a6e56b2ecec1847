// The scene-selection tree.
#pragma once

#include "shell/engine.h"

namespace qarn {

inline void sceneTreePress(Engine&, int) {}
inline void sceneTreeRelease(Engine&, int) {}
inline void sceneTreeMove(Engine&) {}
inline void closeSceneTree(Engine&) {}

} // namespace qarn
