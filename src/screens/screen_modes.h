// Screen modes: windowed (a framed window with the menu strip, scaled as
// the player likes), full screen at a display mode chosen for the game size,
// and maximized (a borderless window covering the desktop). In the last two
// the game's logical screen is drawn centred in a graph widened (or
// heightened) to the display's shape; the draw origin is the offset.
#pragma once

#include <optional>
#include <vector>

#include "screens/system_menu_state.h"
#include "shell/settings.h"

namespace qarn {

struct Engine;

// The graph for a game shown on a display of another shape: widened when the
// display is wider (by 5 hundredths of the ratio or more), else heightened.
struct GraphShape {
    int width = 0, height = 0, offsetX = 0, offsetY = 0;
    bool heightened = false;
    bool operator==(const GraphShape&) const = default;
};
GraphShape graphForDisplay(int gameWidth, int gameHeight, int displayWidth, int displayHeight);

// The size a game asks of a 16:9 display (its own size when it is 16:9 already).
DisplayModeEntry wantedSixteenByNine(int gameWidth, int gameHeight);

// Adds one platform mode to the list: a mode equal in size and depth to the
// previous entry (another refresh rate) is merged into it; at most 1000 entries.
void addDisplayMode(std::vector<DisplayModeEntry>& list, const DisplayModeEntry& mode);

// The full-screen display size by the rules (stored FS_X x FS_Y, an 800 x 600
// game, the 1024 x 768 game on a 1920 x 1080 desktop, then the 16:9 size
// from the list); nullopt when the list has nothing that fits.
std::optional<DisplayModeEntry> chooseFullScreenSize(int gameWidth, int gameHeight, int desktopWidth,
                                                     int desktopHeight, int storedX, int storedY,
                                                     const std::vector<DisplayModeEntry>& list);

// 0 windowed, 1 full screen, 2 maximized.
int currentScreenMode(const Engine& e);
// The only way to change mode: 0 done (or already there), 1 failed (the game
// is then windowed and CFG_SCR 0).
int SwitchScreenMode(Engine& e, int target);
inline void SetScreenMode(Engine& e, int target) { SwitchScreenMode(e, target); }
void LeaveFullScreen(Engine& e);
// Back from the maximized presentation to a window (the player rescaled it).
void LeaveMaximized(Engine& e);
void MeasureRefresh(Engine& e);
// Covers the margins around the game area with black bars.
void drawMarginBars(Engine& e);
// The graphics were lost (the probe draw failed): the screen mode is applied again.
void reapplyScreenMode(Engine& e);
// Restores the desktop state on exit.
void RestoreDesktop(Engine& e);

} // namespace qarn
