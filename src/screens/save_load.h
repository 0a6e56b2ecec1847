// Saving and loading: the slot files "saveNN.sav" (1-200), quick and
// automatic saves in their rings of ten files, the two settings-store values
// of the latest save, and the save/load screen (overlay 5).
//
// Every file is written through the atomic file writer; the state that says
// a save exists (the latest save, the slot list) changes only after the
// write succeeded, and a failure is reported. A load reads and checks the
// whole file and the scripts it names before anything in the running game
// changes; a refused file leaves play as it was and says why.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "screens/save_files.h"

namespace qarn {

struct Engine;

// The screen layout of the game configuration, with its "0 means" rules
// applied and its limits clamped (computed at start-up).
struct SaveLayout {
    struct Rect {
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        bool contains(int x, int y) const { return x1 <= x && x < x2 && y1 <= y && y < y2; }
    };
    int panelW = 0, panelH = 0, gridX = 0, gridY = 0, gridDX = 0, gridDY = 0, textX = 0, textY = 0;
    int tabW = 0, tabH = 0, tabX = 0, tabY = 0, tabDX = 0, tabDY = 0;
    bool thumbInPanel = false;
    int thumbW = 0, thumbH = 0, thumbX = 0, thumbY = 0;
    Rect close, erase, copy, move, prev, next, saveTab, loadTab;
    int columns = 2, rows = 5, pages = 10, autoPage = 0, quickPage = 0;
    bool columnMajor = false;
    int wrapBytes = 0, linePitch = 21;
    int summaryX = 0, summaryY = 0, dateX = 0, dateY = 0, timeX = 0, timeY = 0;
    int summaryFont = 0, dateFont = 0, latestX = 0, latestY = 0;
    int slotsPerPage = 10, totalSlots = 100;
};

// SaveScreenState::hover codes other than page tabs (1-20) and slots (100 + i).
enum SaveHover : int {
    HoverNothing = 0,
    HoverDelete = 21,
    HoverClose = 22,
    HoverPrevious = 23,
    HoverNext = 24,
    HoverCopy = 25,
    HoverMove = 26,
    HoverSaveTab = 27,
    HoverLoadTab = 28,
    HoverSlot = 100,
};

// SaveScreenState::operation.
enum SaveOperation : int {
    OperationNone = 0,
    OperationDelete = 1,
    OperationCopySource = 2,
    OperationMoveSource = 3,
    OperationCopyTarget = 4,
    OperationMoveTarget = 5,
};

// Why a save or a load did not happen.
enum class SaveResult { Done, Refused, Failed };

struct SaveScreenState {
    SaveLayout layout;
    int isSaveScreen = 1;
    int hover = 0;
    int page = 0;
    int lastSavePage = 0, lastLoadPage = 0;
    int latestSave = 0;
    int operation = OperationNone;
    int source = 0;
    // (Whether quick saving is blocked is kept by the menu-state update in
    // SystemShellState::quickSaveBlocked.)
    std::array<std::string, kSlotFiles> summary;
    std::array<uint8_t, kSlotFiles> exists{};
    // The screen's pictures (pixel image and graphic each; -1 none), only
    // while the screen is open.
    struct Picture {
        int image = -1, graphic = -1;
    };
    Picture background, lit, highlight, frame, hoverFrame, latestMarker, preview;
    std::vector<Picture> panels;
    int previewSlot = 0; // the file the preview shows (0 none)
    // The screen capture taken when the screen opened or a quick save began
    // (the default thumbnail source), a BGRA copy of the back buffer.
    std::vector<uint32_t> capture;
    int captureW = 0, captureH = 0;
    std::string thumbnailName; // SAVE_THMB
    bool loading = false;      // a slot is being loaded
    bool justLoaded = false;   // set by a load, for the window parts
    int confirmCode = 0;       // the confirmation asked for and not yet answered
    // What the state dump shows: the last operation and why it failed.
    std::string lastAction;    // "save 3", "load 3", "quick save"...
    std::string lastError;     // UTF-8; "" when it succeeded
};

// The layout from the configuration, clamped (start-up).
void prepareSaveLayout(Engine& e);
// The path of slot file n (1-200).
std::string slotFilePath(const Engine& e, int n);

// The page of file n is the quick-save or the auto-save page.
bool slotOnReservedPage(const Engine& e, int n);
// SaveSlot(n): n = 0 stores the global data only. Refused unless a story is
// in progress (S1 = 1) and no manga symbol takes the input.
SaveResult SaveSlot(Engine& e, int n);
// LoadSlot(n), n >= 1: a missing file is no error (Refused, nothing said).
SaveResult LoadSlot(Engine& e, int n);
// True when refused; the new save is file f of the quick-save page's ring.
bool QuickSave(Engine& e);
void QuickLoad(Engine& e);
// The automatic save when a choice is presented.
void AutoSave(Engine& e);
// S24 = 1 when no slot file exists.
void UpdateNoSaveFlag(Engine& e);
// SAVE_THMB: the thumbnail picture of the next saves ("" the screen).
void SetSaveThumbnail(Engine& e, const std::string& name);

// The screen. kind 1 save, 0 load.
void OpenSaveScreen(Engine& e, int kind, bool fromWindowMenu);
inline void OpenSaveScreen(Engine& e) { OpenSaveScreen(e, 1, true); }
inline void OpenLoadScreen(Engine& e) { OpenSaveScreen(e, 0, true); }
void CloseSaveScreen(Engine& e);
inline void CloseSaveLoad(Engine& e) { CloseSaveScreen(e); }
void SaveScreenHover(Engine& e);
void SaveScreenClick(Engine& e, int buttons);
inline void saveLoadPress(Engine& e, int buttons) { SaveScreenClick(e, buttons); }
inline void saveLoadMove(Engine& e) { SaveScreenHover(e); }
void SaveScreenDraw(Engine& e);
// The open screen's graphics made again from its pixel images (after every
// graphic was lost).
void rebuildSaveScreenGraphics(Engine& e);
// The confirmation dialog's yes (codes 4, 5, 7, 9).
void SaveScreenConfirmed(Engine& e, int code);

// Thumbnail scaling by nearest neighbour with `bits` fractional bits.
std::vector<uint32_t> scaleThumbnail(const uint32_t* src, int srcW, int srcH, int srcPitch, int w, int h,
                                     int bits);

} // namespace qarn
