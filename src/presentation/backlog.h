// The backlog: the full backlog screen and the in-window backlog.
#pragma once

#include <string>

#include "engine.h"

namespace qarn {

inline void backlogScreenFrame(Engine&) {}
inline void backlogScreenPress(Engine&, int) {}
inline void backlogScreenRelease(Engine&, int) {}
inline void backlogScreenMove(Engine&) {}
inline void backlogScreenWheel(Engine&) {}
inline void windowBacklogPress(Engine&, int) {}
inline void windowBacklogWheel(Engine&) {}
inline void openWindowBacklog(Engine&) {}
inline void openBacklogScreen(Engine&) {}
inline void closeBacklogScreen(Engine&) {}
inline void closeWindowBacklog(Engine&) {}

// SPR: the line whose sprites the backlog entry shows.
inline void rememberBacklogPosition(Engine&, int) {}
// CV: the voice of the current backlog entry.
inline void setBacklogVoice(Engine&, const std::string&) {}

} // namespace qarn
