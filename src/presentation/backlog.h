// The backlog: the record of finished messages, the full backlog screen and
// the in-window backlog.
//
// The record: four parallel lists, one entry per message, oldest first:
// the text (lines joined by line breaks, tags removed), the background
// ("name", or "name,zoom,centre x,centre y" with the values x 256 while a
// zoom is active), the group sprites ("A,B,position of the last SPR", or
// empty) and the speaker ("name,voice,voice..."). When an entry makes more
// than 300, the 50 oldest go.
//
// The screens are not built yet: the hooks marked QARN_NOT_BUILT below do
// nothing; one with a result returns the value for "nothing happened".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "devtools/not_built.h"

namespace qarn {

struct Engine;

struct BacklogState {
    std::vector<std::string> texts, backgrounds, sprites, speakers;
    int32_t lastSpritePosition = 0; // the script line of the last SPR
};

// Appends an entry (dropping the 50 oldest past 300 entries).
void appendBacklogEntry(BacklogState& b, std::string text, std::string background, std::string sprites,
                        std::string speaker);
// The finished message of the window as an entry, when backlog recording
// is on (S1 != 0) and the game is not in the battle.
void recordFinishedMessage(Engine& e);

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
void rememberBacklogPosition(Engine& e, int line);
// CV: a voice of the current message, for its backlog entry.
void setBacklogVoice(Engine& e, const std::string& name);

// Empties the backlog for a new game.
void resetBacklog(Engine& e);
// The open overlay screen (backlog, configuration, save and load), remade by
// the rebuild of all graphics.
inline void rebuildOverlayGraphics(Engine& e) { QARN_NOT_BUILT(e, "rebuildOverlayGraphics"); }

} // namespace qarn
