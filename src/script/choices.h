// Choices and click maps.
#pragma once

#include "shell/engine.h"

namespace qarn {

// True while a choice or click map has locked the system menu.
inline bool choiceLocked(Engine&) { return false; }
inline void clearChoiceLock(Engine&) {}
inline void choiceHover(Engine&) {}
inline void clickMapPress(Engine&, int) {}
inline bool clickMapAllowsWindowParts(Engine&) { return false; }
inline void closeChoice(Engine&) {}
inline void closeClickMap(Engine&) {}

} // namespace qarn
