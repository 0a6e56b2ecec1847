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
// The review puts a past entry back into the message window with its
// background, sprites and name (overlay 3); the list shows the recent text
// as rows with a scroll bar and a replay button beside every voiced row
// (overlay 2). The list's layout (game configuration, bytes 1792-1819, in
// this order): bar x, bar y, bar top, bar length, thumb x, up button y,
// down button y, button x offset, text area width and height, text canvas
// x and y, row pitch (40 when 0), voice button x; byte 1820 the blank rows
// before each entry. Visible row i (1 = the top one) lies at canvas y
// (i - 1) x pitch + 20; its voice button at the same height.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "devtools/not_built.h"
#include "presentation/layer_state.h"
#include "presentation/message_window.h"

namespace qarn {

struct Engine;

// What the review replaces, to be put back when it ends.
struct BacklogPresent {
    uint32_t colour = 0;
    std::string background;
    int32_t backgroundMode = 0, zoomFactor = 0, zoomX = 0, zoomY = 0;
    std::string overlay, face, name;
    int32_t nameState = 0;
    uint32_t nameColour = 0;
    int32_t spriteCount = 0;
    std::array<std::string, 5> sprites;
    int32_t spritePosition = 0;
};

// BacklogList::hover.
enum BacklogHover : int32_t { ListHoverNone = 0, ListHoverUp = 1, ListHoverDown = 2, ListHoverBar = 3, ListHoverExit = 4,
                              ListHoverVoice = 10 };

struct BacklogList {
    std::vector<std::string> rows;
    int32_t visible = 0;     // V
    int32_t offset = 1;      // 1: the last rows
    int32_t hover = ListHoverNone;
    bool dragging = false;
    int32_t thumb = 0;
    std::vector<std::string> rowVoices; // per visible row
    WindowPicture canvas, page;
};

// The list's pictures: loaded with the window parts, kept while the game runs.
struct BacklogPictures {
    WindowPicture bar, thumb, up, upLit, down, downLit, voice, voiceLit, exit, exitLit, separator, hoverOverlay, base;
};

struct BacklogState {
    std::vector<std::string> texts, backgrounds, sprites, speakers;
    int32_t lastSpritePosition = 0; // the script line of the last SPR
    int32_t reviewOffset = 0;       // 1 = the newest entry, while reviewing
    BacklogPresent present;
    BacklogList list;
    BacklogPictures pictures;
    // From the system definition file: the exit button, the page colour
    // (0xAARRGGBB, alpha 0: the picture "sys_bl_base") and the overlay mode
    // ("sys_bl_om" in place of the up and down pictures).
    int32_t exitX1 = 0, exitY1 = 0, exitX2 = 0, exitY2 = 0;
    uint32_t pageColour = 0;
    int32_t overlayMode = 0;
};

// The rows of the list: per entry the blank rows, a speaker row
// (">name,voices") when the entry has a name or voices, and its text cut
// into rows of `rowBytes` bytes at most.
std::vector<std::string> backlogRows(const BacklogState& b, int rowBytes, int blankRows);

// Appends an entry (dropping the 50 oldest past 300 entries).
void appendBacklogEntry(BacklogState& b, std::string text, std::string background, std::string sprites,
                        std::string speaker);
// The finished message of the window as an entry, when backlog recording
// is on (S1 != 0) and the game is not in the battle.
void recordFinishedMessage(Engine& e);

// The list (overlay 2).
void openBacklogScreen(Engine& e);
void closeBacklogScreen(Engine& e);
void backlogScreenFrame(Engine& e);
void backlogScreenPress(Engine& e, int buttons);
void backlogScreenRelease(Engine& e, int buttons);
void backlogScreenMove(Engine& e);
void backlogScreenWheel(Engine& e);
void drawBacklogScreen(Engine& e);
// The review in the window (overlay 3).
void openWindowBacklog(Engine& e);
void closeWindowBacklog(Engine& e);
void windowBacklogPress(Engine& e, int buttons);
void windowBacklogWheel(Engine& e);
// The list's pictures (start-up) and their graphics (the rebuild of all graphics).
void loadBacklogPictures(Engine& e);
void recreateBacklogPictures(Engine& e);

// SPR: the line whose sprites the backlog entry shows.
void rememberBacklogPosition(Engine& e, int line);
// CV: a voice of the current message, for its backlog entry.
void setBacklogVoice(Engine& e, const std::string& name);

// Empties the backlog for a new game.
void resetBacklog(Engine& e);
// The open overlay screen (backlog, configuration, save and load), remade by
// the rebuild of all graphics.
void rebuildOverlayGraphics(Engine& e);

} // namespace qarn
