// The character page of the extras viewer (page kind 4): up to three places
// on a stage, each with a character, body and face stepped through the
// combinations that exist as sprite sets, stage backgrounds, and the text of
// the player's message file shown as if the figures spoke it.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "presentation/message_window.h"

namespace qarn {

struct Engine;
struct ViewPageDef;

// A pixel image owned by the viewer and its drawable form.
using ViewerPicture = WindowPicture;
// The named picture loaded as the viewer's own (an empty name or a missing
// picture gives none); releasing it; its drawable form made again (the old
// one deleted); and made anew after every graphic was lost (the old handle
// is not touched).
ViewerPicture loadViewerPicture(Engine& e, const std::string& name);
void releaseViewerPicture(Engine& e, ViewerPicture& p);
void makeViewerDrawable(Engine& e, ViewerPicture& p);
void remakeViewerDrawable(Engine& e, ViewerPicture& p);

struct NamedPart {
    std::string name, part;
};

struct CharacterDef {
    std::string name, prefix;
    std::vector<NamedPart> bodies, faces;
};

struct CharPlace {
    int32_t character = 0, body = 0, face = 0;
};

struct CharPageDef {
    std::vector<NamedPart> backgrounds;
    std::vector<CharacterDef> characters;
    bool axis = false;
    int32_t axisX[3] = {0, 0, 0}, axisY = 0, axisW = 0, axisH = 0;
    std::array<int32_t, 4> fixed{}; // CHR_FIX: character, body, face, background (k-th choice, 0 free)
    bool scroll = false;
    int32_t selY[4] = {0, 0, 0, 0}, selH = 0;
    int32_t selX[4] = {0, 0, 0, 0}; // left arrow, item, right arrow, arrow width
    int32_t textWin[4] = {-1, -1, -1, -1};
    int32_t panelX = 0, panelY = 0, textOffset = 0; // CHR_PANEL, CHR_TXT_OFS
    bool dark = false;
    uint32_t darkColour = 0; // CHR_DARK as 0xAARRGGBB
};

// The page's pictures ("charview_..."), in the order they are loaded.
enum CharPicture : int {
    CharPicLeft, CharPicItem, CharPicRight, CharPicHide, CharPicBack,
    CharPicLeftOn, CharPicItemOn, CharPicRightOn, CharPicHideOn, CharPicBackOn,
    CharPicPanel,
    CharPicAxisLeft, CharPicAxisCentre, CharPicAxisRight, CharPicAxisLeftOn, CharPicAxisCentreOn, CharPicAxisRightOn,
    CharPicText, CharPicTextOn, CharPicTextHover, CharPicWindow, CharPicWindowOver, CharPicHelp, CharPicHelpOn,
    kCharPictures
};

// Scroll states of a SCROLL page.
enum CharScroll : int32_t { ScrollNone = 0, ScrollPressed = 5, ScrollDragging = 6 };

// The message file's first lines: the speaker ("　" when empty) and at most
// two message lines, each cut to a bounded length at a whole character;
// bytes that are not Shift-JIS become "?".
struct MessageFileText {
    std::string speaker;
    std::vector<std::string> lines;
};
MessageFileText parseMessageFile(std::string_view bytes);

struct CharViewState {
    CharPageDef def;
    std::array<CharPlace, 4> places{};
    int32_t selected = 0, background = 0;
    int32_t fade = 0;
    bool messageOn = false;
    // The message file's modification time when it was last read; a file
    // that cannot be read counts as missing.
    std::filesystem::file_time_type messageTime{};
    bool messageFilePresent = false;
    MessageFileText message;
    std::array<std::string, 4> rows; // the texts of the four rows
    std::array<ViewerPicture, kCharPictures> pictures{};
    std::array<ViewerPicture, 4> rowPictures{};
    ViewerPicture namePicture, darkPicture;
    // SCROLL: the figure's offset (0 its top, down to H - its height), its
    // height, the drag state and the pointer's y at the press.
    int32_t scrollOffset = 0, spriteHeight = 0, scrollState = ScrollNone, pressY = 0;
};

// Reads the kind-4 keys of the page's header and set blocks; a CONDITION
// flag is looked up in the E bits (1000 flags) when its line is read.
CharPageDef parseCharacterPage(const std::vector<std::string>& header,
                               const std::vector<std::vector<std::string>>& sets, const uint8_t* eBits, size_t eBytes);

void PrepareCharacterPage(Engine& e);
// 0 done, 1 the combination is not a known sprite set.
int ComposeStage(Engine& e);
void ShowStageBackground(Engine& e);
void CharacterClick(Engine& e, int code);
// Hit codes 120-136 at the pointer, or 0.
int characterHit(const Engine& e, int x, int y);
// 0 at opening, 1 each frame while the window is on.
void ReadMessageFile(Engine& e, int everyFrame);
void ReleaseCharacterPage(Engine& e);
void DrawCharacterPage(Engine& e);
// The drawable forms made again after the graphics were lost; the stage
// background and the figures shown again.
void RebuildCharacterGraphics(Engine& e);
// SCROLL pages: the drag (true while it holds the pointer), its end, and
// the wheel.
bool characterScrollMove(Engine& e);
void characterScrollRelease(Engine& e);
void characterScrollWheel(Engine& e, int steps);

} // namespace qarn
