// The system menu (side menu and right-click menu), the confirmation dialog and the menu-bar item states.
#pragma once

#include <string>

#include "shell/engine.h"

namespace qarn {

// Offers a button press to the system menu; true when taken.
inline bool systemMenuOffer(Engine&, int) { return false; }
inline void systemMenuPress(Engine&, int) {}
inline void systemMenuRelease(Engine&, int) {}
inline void systemMenuMove(Engine&) {}
inline void closeSystemMenu(Engine&) {}
inline void UpdateMenuState(Engine&, int) {}
inline void confirmPress(Engine&, int) {}
inline void confirmMove(Engine&) {}
// Opens the confirmation dialog of the given kind (2 quit, 3 title, 8 end recollection ...).
inline void OpenConfirm(Engine&, int) {}
// Builds the window's menu bar.
inline void buildMenuBar(Engine&) {}
// True when the system definition file switched the menu bar off.
inline bool menuBarSwitchedOff(Engine&) { return false; }

// SETNAME: the name entry with a default name ("" the engine's) and a number.
inline void OpenNameEntry(Engine&, const std::string&, int) {}

} // namespace qarn
