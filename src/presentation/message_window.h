// The message window: text typing, skip and auto modes, the click flag.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "devtools/not_built.h"

namespace qarn {

struct Engine;

struct MessageWindowState {
    int32_t skip = 0;            // skip mode on: click waits pass without input
    int32_t skipHeldByCtrl = 0;  // skip mode is on because Ctrl is held
    int32_t secondSkip = 0;      // the window parts' own skip flag
    int32_t autoMode = 0;        // auto mode on
    int32_t autoCountdown = 0;   // frames until auto mode ends the page
    int32_t typing = 0;          // the page's text is still being typed out
};

// Meant to make the text being typed appear faster (a click while typing);
// not built yet (marked QARN_NOT_BUILT).
void hurryText(Engine& engine);
// The page's typing ends (so the rest of its text would show at once; the
// text drawing itself is not built yet).
void showAllText(Engine& engine);
// Ends the message page: its typing ends. Handing the finished text to the
// backlog is not built yet.
void endMessagePage(Engine& engine);

// ---- Operations of the script records ----
// Not built yet: every hook below is marked QARN_NOT_BUILT and does nothing;
// one with a result returns the value for "nothing happened". The comments
// say what each hook is for.
// Name substitution and the other expansions of a text line.
inline std::string expandMessageText(Engine& e, const std::string& text) {
    QARN_NOT_BUILT(e, "expandMessageText");
    return text;
}
// A text line to show, in a colour (0xAARRGGBB).
inline void showMessageText(Engine& e, const std::string&, int32_t) { QARN_NOT_BUILT(e, "showMessageText"); }
// The name plate ("" hides it), in a colour.
inline void showSpeakerName(Engine& e, const std::string&, int32_t) { QARN_NOT_BUILT(e, "showSpeakerName"); }
// Page end with the pending page value (which it then resets); click wait
// with a value; the pending page value reset alone.
inline void messagePageEnd(Engine& e) { QARN_NOT_BUILT(e, "messagePageEnd"); }
inline void messageClickWait(Engine& e, int) { QARN_NOT_BUILT(e, "messageClickWait"); }
inline void resetPendingPage(Engine& e) { QARN_NOT_BUILT(e, "resetPendingPage"); }
// The held-text state (0 none) and clearing it with its text.
inline int heldTextState(Engine& e) { QARN_NOT_BUILT(e, "heldTextState"); return 0; }
inline void clearHeldText(Engine& e) { QARN_NOT_BUILT(e, "clearHeldText"); }
// WIN_OPEN, WIN_CLOSE with an effect.
inline void openMessageWindow(Engine& e, int) { QARN_NOT_BUILT(e, "openMessageWindow"); }
inline void closeMessageWindow(Engine& e, int) { QARN_NOT_BUILT(e, "closeMessageWindow"); }
// CHG_TW: window type 2 with its image and ten geometry values.
inline void changeMessageWindowType(Engine& e, const std::string&, const std::array<int, 10>&) {
    QARN_NOT_BUILT(e, "changeMessageWindowType");
}

// As a new game starts: the normal window set of the configuration becomes
// the current window; the message-window opacity setting is applied.
inline void applyNormalWindowGeometry(Engine& e) { QARN_NOT_BUILT(e, "applyNormalWindowGeometry"); }
inline void applyWindowOpacity(Engine& e) { QARN_NOT_BUILT(e, "applyWindowOpacity"); }
// The window's text items, reset when the hiragana images are made.
inline void resetMessageTextItems(Engine& e) { QARN_NOT_BUILT(e, "resetMessageTextItems"); }

// ---- Drawing (called by the per-frame composition) ----
// The window picture and its text, drawn before the face picture.
inline void drawMessageWindow(Engine& e) { QARN_NOT_BUILT(e, "drawMessageWindow"); }
// The speaker's name plate, drawn after the face picture.
inline void drawNamePlate(Engine& e) { QARN_NOT_BUILT(e, "drawNamePlate"); }
inline void drawClickWaitMark(Engine& e) { QARN_NOT_BUILT(e, "drawClickWaitMark"); }
// The window's top y on the screen and its vertical slide offset (the face
// picture is placed against them).
inline int messageWindowTop(Engine& e) { QARN_NOT_BUILT(e, "messageWindowTop"); return 0; }
inline int messageWindowSlide(Engine& e) { QARN_NOT_BUILT(e, "messageWindowSlide"); return 0; }

} // namespace qarn
