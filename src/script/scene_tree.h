// The scene-selection tree.
// Not built yet: every hook below is marked QARN_NOT_BUILT and does nothing;
// one with a result returns the value for "nothing happened". The comments
// say what each hook is for.
#pragma once

#include "devtools/not_built.h"

namespace qarn {

struct Engine;

inline void sceneTreePress(Engine& e, int) { QARN_NOT_BUILT(e, "sceneTreePress"); }
inline void sceneTreeRelease(Engine& e, int) { QARN_NOT_BUILT(e, "sceneTreeRelease"); }
inline void sceneTreeMove(Engine& e) { QARN_NOT_BUILT(e, "sceneTreeMove"); }
inline void closeSceneTree(Engine& e) { QARN_NOT_BUILT(e, "closeSceneTree"); }

// SELTREE: open the tree (remembering the script position), return to it
// ("CONTINUE"), or make every node available ("FULL").
inline void openSceneTree(Engine& e) { QARN_NOT_BUILT(e, "openSceneTree"); }
inline void continueSceneTree(Engine& e) { QARN_NOT_BUILT(e, "continueSceneTree"); }
inline void openWholeSceneTree(Engine& e) { QARN_NOT_BUILT(e, "openWholeSceneTree"); }

} // namespace qarn
