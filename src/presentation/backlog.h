// The backlog: the full backlog screen and the in-window backlog.
// Not built yet: every hook below is marked QARN_NOT_BUILT and does nothing;
// one with a result returns the value for "nothing happened". The comments
// say what each hook is for.
#pragma once

#include <string>

#include "devtools/not_built.h"

namespace qarn {

struct Engine;

inline void backlogScreenFrame(Engine& e) { QARN_NOT_BUILT(e, "backlogScreenFrame"); }
inline void backlogScreenPress(Engine& e, int) { QARN_NOT_BUILT(e, "backlogScreenPress"); }
inline void backlogScreenRelease(Engine& e, int) { QARN_NOT_BUILT(e, "backlogScreenRelease"); }
inline void backlogScreenMove(Engine& e) { QARN_NOT_BUILT(e, "backlogScreenMove"); }
inline void backlogScreenWheel(Engine& e) { QARN_NOT_BUILT(e, "backlogScreenWheel"); }
inline void windowBacklogPress(Engine& e, int) { QARN_NOT_BUILT(e, "windowBacklogPress"); }
inline void windowBacklogWheel(Engine& e) { QARN_NOT_BUILT(e, "windowBacklogWheel"); }
inline void openWindowBacklog(Engine& e) { QARN_NOT_BUILT(e, "openWindowBacklog"); }
inline void openBacklogScreen(Engine& e) { QARN_NOT_BUILT(e, "openBacklogScreen"); }
inline void closeBacklogScreen(Engine& e) { QARN_NOT_BUILT(e, "closeBacklogScreen"); }
inline void closeWindowBacklog(Engine& e) { QARN_NOT_BUILT(e, "closeWindowBacklog"); }

// SPR: the line whose sprites the backlog entry shows.
inline void rememberBacklogPosition(Engine& e, int) { QARN_NOT_BUILT(e, "rememberBacklogPosition"); }
// CV: the voice of the current backlog entry.
inline void setBacklogVoice(Engine& e, const std::string&) { QARN_NOT_BUILT(e, "setBacklogVoice"); }

// Empties the backlog for a new game.
inline void resetBacklog(Engine& e) { QARN_NOT_BUILT(e, "resetBacklog"); }
// The open overlay screen (backlog, configuration, save and load), remade by
// the rebuild of all graphics.
inline void rebuildOverlayGraphics(Engine& e) { QARN_NOT_BUILT(e, "rebuildOverlayGraphics"); }

} // namespace qarn
