// The system menu (side menu and right-click menu), the confirmation dialog and the menu-bar item states.
#pragma once

#include <string>

#include "engine.h"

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
// What the confirmation dialog asks, by the code the data uses.
enum class ConfirmCode : int {
    NameEntry = 1,
    Quit = 2,
    ReturnToTitle = 3,
    OverwriteSave = 4,
    DeleteSave = 5,
    QuickSaveDone = 6,
    Load = 7,
    EndRecollection = 8,
    OverwriteByCopy = 9,
    SavingNotPossible = 10,
};
// Opens the confirmation dialog of the given kind.
inline void OpenConfirm(Engine&, ConfirmCode) {}
// Builds the window's menu bar.
inline void buildMenuBar(Engine&) {}
// True when the system definition file switched the menu bar off.
inline bool menuBarSwitchedOff(Engine&) { return false; }

// SETNAME: the name entry with a default name ("" the engine's) and a number.
inline void OpenNameEntry(Engine&, const std::string&, int) {}

} // namespace qarn
