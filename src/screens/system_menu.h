// The system menu (side menu and right-click menu), the confirmation dialog,
// the player-name entry, the menu-bar item states and the system definition
// file "_system".
// Not built yet: every hook below is marked QARN_NOT_BUILT and does nothing;
// one with a result returns the value for "nothing happened". The comments
// say what each hook is for.
#pragma once

#include <string>

#include "devtools/not_built.h"

namespace qarn {

struct Engine;

// Offers a button press to the system menu; true when taken.
inline bool systemMenuOffer(Engine& e, int) { QARN_NOT_BUILT(e, "systemMenuOffer"); return false; }
inline void systemMenuPress(Engine& e, int) { QARN_NOT_BUILT(e, "systemMenuPress"); }
inline void systemMenuRelease(Engine& e, int) { QARN_NOT_BUILT(e, "systemMenuRelease"); }
inline void systemMenuMove(Engine& e) { QARN_NOT_BUILT(e, "systemMenuMove"); }
inline void closeSystemMenu(Engine& e) { QARN_NOT_BUILT(e, "closeSystemMenu"); }
// Draws the open screens over play (backlog, configuration, save and load),
// the system menu and the dialogs.
inline void drawOpenScreens(Engine& e) { QARN_NOT_BUILT(e, "drawOpenScreens"); }
inline void UpdateMenuState(Engine& e, int) { QARN_NOT_BUILT(e, "UpdateMenuState"); }
inline void confirmPress(Engine& e, int) { QARN_NOT_BUILT(e, "confirmPress"); }
inline void confirmMove(Engine& e) { QARN_NOT_BUILT(e, "confirmMove"); }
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
inline void OpenConfirm(Engine& e, ConfirmCode) { QARN_NOT_BUILT(e, "OpenConfirm"); }
// Builds the window's menu bar.
inline void buildMenuBar(Engine& e) { QARN_NOT_BUILT(e, "buildMenuBar"); }
// True when the system definition file switched the menu bar off.
inline bool menuBarSwitchedOff(Engine& e) { QARN_NOT_BUILT(e, "menuBarSwitchedOff"); return false; }

// SETNAME: the name entry with a default name ("" the engine's) and a number.
inline void OpenNameEntry(Engine& e, const std::string&, int) { QARN_NOT_BUILT(e, "OpenNameEntry"); }

// Reads the system definition file "_system" at start-up.
inline void readSystemDefinition(Engine& e) { QARN_NOT_BUILT(e, "readSystemDefinition"); }
// Empties the text being entered in the player-name entry.
inline void clearNameEntryText(Engine& e) { QARN_NOT_BUILT(e, "clearNameEntryText"); }

} // namespace qarn
