// Layers of backgrounds, sprites and objects.
#pragma once

#include <string>

#include "shell/engine.h"

namespace qarn {

inline void releaseBackgroundZoom(Engine&) {}
inline void deleteOverlayGraphic(Engine&) {}
inline void clearAllSprites(Engine&) {}
inline void deleteAllObjects(Engine&) {}
inline void removeFacePicture(Engine&) {}
inline void resetGroupLayout(Engine&) {}
inline void showBackground(Engine&, const std::string&) {}
// The compositor's wait flag (waitKind 7 lasts while it is set).
inline bool layerWaitFlag(Engine&) { return false; }

} // namespace qarn
