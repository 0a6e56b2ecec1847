// The scene-selection tree.
#pragma once

#include "engine.h"

namespace qarn {

inline void sceneTreePress(Engine&, int) {}
inline void sceneTreeRelease(Engine&, int) {}
inline void sceneTreeMove(Engine&) {}
inline void closeSceneTree(Engine&) {}

// SELTREE: open the tree (remembering the script position), return to it
// ("CONTINUE"), or make every node available ("FULL").
inline void openSceneTree(Engine&) {}
inline void continueSceneTree(Engine&) {}
inline void openWholeSceneTree(Engine&) {}

} // namespace qarn
