// The message window: the story text typed character by character on the
// window's grid (presentation/message_layout.h), the speaker's name plate,
// the click-wait mark, the inline commands of the text, the window types
// and fades, auto and skip mode, and the hand-over of every finished
// message to the backlog.
//
// Geometry lives in the system values S182-S195 (so that saved games carry
// it), the window-visible flag in S14 and the window type in S803.
//
// Options of the game configuration as this window reads them:
//   byte 522 (non-zero)  automatic line breaking before layout;
//   byte 615 (non-zero)  the indent setting (lines start at column 2, an
//                        opening bracket at column 0);
//   byte 525 bit 0       names centred in the name plate,
//            bit 1       names hidden at CLS;
//   byte 591 (non-zero)  the name drawn on the name-plate picture "sys_np"
//                        (at the name position plus the name offset), else
//                        alone at the name position;
//   592-602              name plate width and height, name x and y inside
//                        the window, name offset x and y;
//   584, 585             ruby size (0 means 10) and ruby offset (0 means 7);
//   524 (non-zero)       line lengths accumulate for the next wait's auto
//                        timing instead of setting it at each line.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "presentation/message_layout.h"

namespace qarn {

struct Engine;

// A picture of the window (a pixel image owned here and its graphic).
struct WindowPicture {
    int image = -1, graphic = -1;
    int width = 0, height = 0;
};

// MessageWindowState::typing, the display state.
enum DisplayState : int32_t {
    DisplayFinished = 0,
    DisplayAppearing = 1,
    DisplayAppearingAutoOff = 2, // appearing while auto mode was switched off
};

// MessageWindowState::nameState.
enum NameState : int32_t {
    NameHidden = 0,
    NameShown = 1,
    NameShownUntilText = 2, // hidden by the next text line
};

constexpr int kBacklogEntries = 300;
constexpr int kBacklogDrop = 50;

struct MessageWindowState {
    int32_t skip = 0;            // skip mode on: click waits pass without input
    int32_t skipHeldByCtrl = 0;  // skip mode is on because Ctrl is held
    int32_t secondSkip = 0;      // the window parts' own skip flag
    int32_t autoMode = 0;        // the auto level (0: auto mode off)
    int32_t autoCountdown = 0;   // frames until auto mode ends the page
    int32_t typing = DisplayFinished; // the display state

    // The text of the message.
    std::string pending;               // the line waiting to be accepted
    std::vector<std::string> lines;    // the lines of the message so far
    LayoutState layout;
    size_t firstDrawn = 0;             // moves at a page tag
    int32_t currentStep = 255;
    int32_t faceIndent = 0;            // the face width when the face indents the text
    int32_t pendingPage = 0;           // characters counted for the next wait
    int64_t tagVoiceStartMs = -1;      // when a CV tag last started its voice

    // The speaker.
    std::string name;
    int32_t nameState = NameHidden;
    uint32_t nameColour = 0xFFFFFFFF;
    WindowPicture namePicture;
    std::string speaker;               // for the backlog entry
    std::string voices;                // the message's voices, comma-separated

    // The window's pictures: "sys_tw" (or the CHG_TW picture), "sys_tw2",
    // "sys_tw_face", the name plate "sys_np" and the click-wait strip.
    WindowPicture window, textOverlay, faceOverlay, plate, clickStrip;
    bool systemPicturesLoaded = false;
    std::string customPicture;         // the picture of window type 2
    int32_t windowWidth = 0, windowHeight = 0;
    int32_t slide = 0;                 // added to the window's y for the face placement

    // The fade: value 0-65535 (65535 shown), step, frames left, target.
    int32_t fadeValue = 65535, fadeStep = 0, fadeFrames = 0, fadeTarget = 65535;
    // What the window pass of this frame drew with.
    int32_t windowAlpha = 255, textAlpha = 255;
    bool shownThisFrame = false;

    // The click-wait mark's animation.
    int32_t markFrames = 0, markImage = 0;
};

// ---- The frame loop's operations ----
// A click while the text comes up skips the current inline wait: the first
// command item still counting down gets the countdown 1.
void hurryText(Engine& engine);
// Finishes the text at once: every character shows and every W wait ends;
// the other inline commands still run at their place.
void showAllText(Engine& engine);
// CLS: the message goes to the backlog and the window is cleared.
void endMessagePage(Engine& engine);

// ---- Operations of the script records ----
// The player names put into a text line or name.
std::string expandMessageText(Engine& e, const std::string& text);
// A text line to show, in a colour (0xAARRGGBB).
void showMessageText(Engine& e, const std::string& text, int32_t colour);
// The name plate ("" hides it), in a colour.
void showSpeakerName(Engine& e, const std::string& name, int32_t colour);
// The page wait with the characters counted since the last wait (which it
// then resets); the click wait with the character count to use when no
// text was counted; the count reset alone.
void messagePageEnd(Engine& e);
void messageClickWait(Engine& e, int characters);
void resetPendingPage(Engine& e);
// The frames auto mode of a level waits after this many characters.
int autoWaitFrames(int level, int characters);
// The name state (NameState) and hiding the name.
int heldTextState(Engine& e);
void clearHeldText(Engine& e);
// WIN_OPEN, WIN_CLOSE with a time in ms.
void openMessageWindow(Engine& e, int time);
void closeMessageWindow(Engine& e, int time);
// TW_MODE: window type 0 normal, 1 full screen, 2 custom (kept as it is).
void selectMessageWindowType(Engine& e, int type);
// The type held in S803 applied again even when it is the one in use: its
// geometry (type 2: the pitches; the rest is in bank S already) and its
// pictures. Nothing happens while no type was chosen (S803 = -1).
void reapplyMessageWindowType(Engine& e);
// CHG_TW: window type 2 with its picture and window x, y, text x, y, area
// width, height, name x, y and click-mark x, y.
void changeMessageWindowType(Engine& e, const std::string& picture, const std::array<int, 10>& values);

// As a new game starts: the normal window set of the configuration becomes
// the current geometry; the window picture takes the window colour setting.
void applyNormalWindowGeometry(Engine& e);
void applyWindowOpacity(Engine& e);
// The window's text items released (when the hiragana images are made).
void resetMessageTextItems(Engine& e);
// The face picture indents the text by its width (0: no face).
void setMessageFaceIndent(Engine& e, int width);
// Lays out lines at once (speed 255, one colour, only the layout-time tags
// act) in place of the message: the backlog and the screens that show text.
void layoutLinesAtOnce(Engine& e, const std::vector<std::string>& lines, uint32_t colour);
// Remakes the graphics of the window's pictures and text (graphics rebuild).
void recreateMessageWindowGraphics(Engine& e);

// ---- Drawing (called by the per-frame composition) ----
// The window picture and its text (advanced by one frame), drawn before the
// face picture.
void drawMessageWindow(Engine& e);
// The overlays of the face and the text, and the name plate, drawn after
// the face picture.
void drawNamePlate(Engine& e);
void drawClickWaitMark(Engine& e);
// A speaker name written into a picture of the name plate's size (at x 0,
// or centred when the configuration centres names), replacing what the
// picture held; and such a picture drawn at the window's name position the
// way the name plate draws its name (over "sys_np" when configured).
void writeNamePicture(Engine& e, WindowPicture& pic, const std::string& name, uint32_t colour);
void drawNamePicture(Engine& e, const WindowPicture& name, int plateAlpha, int textAlpha);
// The laid-out text drawn as it stands, at an opacity (nothing advances).
void drawLaidOutText(Engine& e, int alpha);
// Whether the window is drawn this frame (visible or fading).
bool messageWindowShown(const Engine& e);
// Whether a window fade runs.
bool messageWindowFadeRunning(const Engine& e);
// The window's top y on the screen and its vertical slide offset (the face
// picture is placed against them).
int messageWindowTop(Engine& e);
int messageWindowSlide(Engine& e);

} // namespace qarn
