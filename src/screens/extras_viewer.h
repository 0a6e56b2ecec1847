// The extras viewer.
#pragma once

#include "engine.h"

namespace qarn {

inline void viewerFrame(Engine&) {}
inline void viewerPress(Engine&, int) {}
inline void viewerRelease(Engine&, int) {}
inline void viewerMove(Engine&) {}
inline void viewerWheel(Engine&) {}
inline void CloseViewer(Engine&) {}

// VIEWER n: open on page n; the end of a recollection (EndRecollection).
inline void OpenViewer(Engine&, int) {}
inline void FinishRecollection(Engine&) {}

} // namespace qarn
