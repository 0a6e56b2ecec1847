// The extras viewer.
// Not built yet: every hook below is marked QARN_NOT_BUILT and does nothing;
// one with a result returns the value for "nothing happened". The comments
// say what each hook is for.
#pragma once

#include "devtools/not_built.h"

namespace qarn {

struct Engine;

inline void viewerFrame(Engine& e) { QARN_NOT_BUILT(e, "viewerFrame"); }
inline void viewerPress(Engine& e, int) { QARN_NOT_BUILT(e, "viewerPress"); }
inline void viewerRelease(Engine& e, int) { QARN_NOT_BUILT(e, "viewerRelease"); }
inline void viewerMove(Engine& e) { QARN_NOT_BUILT(e, "viewerMove"); }
inline void viewerWheel(Engine& e) { QARN_NOT_BUILT(e, "viewerWheel"); }
inline void CloseViewer(Engine& e) { QARN_NOT_BUILT(e, "CloseViewer"); }

// VIEWER n: open on page n; the end of a recollection (EndRecollection).
inline void OpenViewer(Engine& e, int) { QARN_NOT_BUILT(e, "OpenViewer"); }
inline void FinishRecollection(Engine& e) { QARN_NOT_BUILT(e, "FinishRecollection"); }

// The viewer's lists (gallery pictures), built at start-up from "_view".
inline void BuildViewLists(Engine& e) { QARN_NOT_BUILT(e, "BuildViewLists"); }

} // namespace qarn
