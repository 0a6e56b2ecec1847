// The image store of layer pictures and the graphics rebuild.
#pragma once

#include "shell/engine.h"

namespace qarn {

inline void emptyImageStore(Engine&) {}
// Rebuilds every graphic from its pixel image (after the surfaces were lost).
inline void rebuildAllGraphics(Engine&) {}

} // namespace qarn
