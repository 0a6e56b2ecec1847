// Choices and click maps.
// Not built yet: every hook below is marked QARN_NOT_BUILT and does nothing;
// one with a result returns the value for "nothing happened". The comments
// say what each hook is for.
#pragma once

#include <string>

#include "devtools/not_built.h"

namespace qarn {

struct Engine;

// True while a choice or click map has locked the system menu.
inline bool choiceLocked(Engine& e) { QARN_NOT_BUILT(e, "choiceLocked"); return false; }
inline void clearChoiceLock(Engine& e) { QARN_NOT_BUILT(e, "clearChoiceLock"); }
inline void choiceHover(Engine& e) { QARN_NOT_BUILT(e, "choiceHover"); }
inline void clickMapPress(Engine& e, int) { QARN_NOT_BUILT(e, "clickMapPress"); }
inline bool clickMapAllowsWindowParts(Engine& e) {
    QARN_NOT_BUILT(e, "clickMapAllowsWindowParts");
    return false;
}
inline void closeChoice(Engine& e) { QARN_NOT_BUILT(e, "closeChoice"); }
inline void closeClickMap(Engine& e) { QARN_NOT_BUILT(e, "closeClickMap"); }
// Draws the open choice (game mode 2) over the composed picture.
inline void drawChoices(Engine& e) { QARN_NOT_BUILT(e, "drawChoices"); }

// SELECT: present the listed options of the current block depth (mode 2);
// CLICKMAP: open the named click map (mode 3).
inline void openChoice(Engine& e) { QARN_NOT_BUILT(e, "openChoice"); }
inline void openClickMap(Engine& e, const std::string&) { QARN_NOT_BUILT(e, "openClickMap"); }

} // namespace qarn
