// The system shell around the story: the system definition files, the modal
// confirmation dialog and its name-entry variant, the three pop-up menus
// (right-click menu, top bar of the full-screen modes, side menu), the
// window menu bar and the enabled state of its entries, the return to the
// title and the blocking start-up message.
#pragma once

#include <string>

#include "screens/system_definitions.h"

namespace qarn {

struct Engine;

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

// --- the frame loop's entry points ---
// A button press offered before everything else (modes 1-5): a right click
// with no pop-up open may open the right-click menu or run the player's
// right-click action. True when taken.
bool systemMenuOffer(Engine& e, int bits);
// Presses and releases while a pop-up is open, pointer moves (hover; the
// top bar and side menu open when the pointer enters their areas).
void systemMenuPress(Engine& e, int bits);
void systemMenuRelease(Engine& e, int bits);
void systemMenuMove(Engine& e);
void closeSystemMenu(Engine& e);
// The dialog's press and move handlers, and its keys and text input (name
// entry); confirmKey returns true when it took the key.
void confirmPress(Engine& e, int bits);
void confirmMove(Engine& e);
bool confirmKey(Engine& e, int code);
void confirmTextInput(Engine& e);
// Draws the system menu and the dialog over the composed frame.
void drawOpenScreens(Engine& e);

// --- operations ---
void ReadSystemDefinitions(Engine& e);
// Opens the dialog with a code's own text, or with a given text (">" + a
// picture name shows that picture).
void OpenConfirm(Engine& e, ConfirmCode code);
void OpenConfirm(Engine& e, const CodedText& text, int code);
void CloseConfirm(Engine& e);
void OpenPopup(Engine& e, int kind);
void ClosePopup(Engine& e);
// Fills the window menu bar (in the windowed mode without a side menu).
void BuildWindowMenu(Engine& e, bool rebuild);
void UpdateMenuState(Engine& e, int context);
// The menu-bar entry that ends a recollection ("回想结束" under "结束", at
// top level when that parent is not there): added while a recollection
// runs, in the windowed mode with the menu bar; removed when it ends.
void addRecollectionMenuEntry(Engine& e);
void removeRecollectionMenuEntry(Engine& e);
void ReturnToTitle(Engine& e);
void WriteNames(Engine& e);
// The blocking message on a cleared screen (start-up); waits for a key.
void ShowScreenMessage(Engine& e, const std::string& textSjis);

// Entry step: the menu bar before the platform starts.
inline void buildMenuBar(Engine& e) { BuildWindowMenu(e, false); }
// True when the system definition file switched the menu bar off (a side menu).
bool menuBarSwitchedOff(Engine& e);
// SETNAME: the name entry for a name slot, the input starting with the
// given default name ("" or "-1": empty).
void OpenNameEntry(Engine& e, const std::string& defaultName, int slot);
// Reads the system definition files at start-up.
inline void readSystemDefinition(Engine& e) { ReadSystemDefinitions(e); }
// Empties the text being entered in the player-name entry.
void clearNameEntryText(Engine& e);

} // namespace qarn

// --- what the system shell asks of subsystems that are not built yet ---
#include "devtools/not_built.h"

namespace qarn {

// The side-menu pictures the window parts load: base, off, none, on, click.
enum class SideMenuPicture : int { Base, Off, None, On, Click };
// The pixel image of a side-menu picture (owned by the window parts), or -1.
int sideMenuImage(Engine& e, SideMenuPicture which);
// The picture view of the extras viewer: whether it is open, and leaving it.
bool cgViewOpen(Engine& e);
void leaveCgView(Engine& e);

} // namespace qarn
