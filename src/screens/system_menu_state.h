// The records of the system shell: the definition values, the confirmation
// dialog, the pop-up menus and the screen mode.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/text_encoding.h"
#include "screens/system_definitions.h"

namespace qarn {

class MenuFont;

// A picture of a system screen: its pixel image and the graphic made from it.
struct ScreenPicture {
    int image = -1, graphic = -1;
    int width = 0, height = 0;
    bool loaded() const { return image >= 0; }
};

enum ConfirmAnimation : int32_t {
    ConfirmIdle = 0,
    ConfirmOpening = 1,
    ConfirmClosing = 2,
    ConfirmToTitle = 3,
};

// The player-name entry buffer holds at most this many bytes.
constexpr size_t kNameEntryBytes = 12;

struct ConfirmState {
    int32_t code = 0;        // ConfirmCode, 0 none
    int32_t hovered = 0;     // 0 none, 1 yes, 2 no or OK
    int32_t animation = ConfirmIdle;
    int32_t frame = 0;
    int32_t panelX = 0, panelY = 0, panelW = 0, panelH = 0;
    int32_t yesX = 0, yesY = 0, noX = 0, noY = 0, buttonW = 0, buttonH = 0;
    bool pictureMessage = false;
    CodedText text;
    ScreenPicture message; // the lines drawn, or the picture named
    // sys_panel_back, sys_panel, o1, o2, y1, y2, n1, n2.
    std::array<ScreenPicture, 8> pictures{};
    // Name entry (code 1).
    int32_t nameSlot = 0;
    std::string typed;       // Shift-JIS, at most kNameEntryBytes
    bool inputActive = false;
};

enum PopupKind : int32_t {
    PopupNone = 0,
    PopupRightClick = 1,
    PopupTopBar = 2,
    PopupSide = 3,
};

constexpr int kPopupItems = 7;
constexpr int kSideFlags = 20;

struct PopupState {
    int32_t kind = PopupNone;
    int32_t hovered = 0;     // 1-based, 0 none
    int32_t pressed = 0;     // side menu: the button pressed
    int32_t menuX = 0, menuY = 0;
    int32_t slide = 0;       // side menu: slide-in frames left
    int32_t itemCount = 0;
    std::array<bool, kPopupItems> enabled{};
    std::array<bool, kSideFlags> sideEnabled{};
    ScreenPicture picture;   // the drawn menu (right-click menu, top bar)
};

// One display mode of the list, refresh rates merged.
struct DisplayModeEntry {
    int32_t width = 0, height = 0, depth = 0;
    bool operator==(const DisplayModeEntry&) const = default;
};

struct ScreenModeState {
    int32_t mode = 0;        // ScreenMode
    int32_t graphWidth = 0, graphHeight = 0, depth = 32;
    int32_t letterbox = 0;   // bit 0: x offset, bit 1: y offset
    bool taskbarHidden = false;
    std::vector<DisplayModeEntry> modes;
};

struct SystemShellState {
    SysMessages messages;
    SystemDefinition definition;
    ConfirmState confirm;
    PopupState popup;
    ScreenModeState screen;
    int32_t menuContext = 0;       // the last UpdateMenuState context
    bool quickSaveBlocked = false; // saving is not allowed in that context
    bool gbkFontTried = false;
    std::shared_ptr<MenuFont> gbkFont; // Simplified Chinese texts
};

} // namespace qarn
