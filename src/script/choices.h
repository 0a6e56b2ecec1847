// Choices and click maps.
#pragma once

#include <string>

#include "engine.h"

namespace qarn {

// True while a choice or click map has locked the system menu.
inline bool choiceLocked(Engine&) { return false; }
inline void clearChoiceLock(Engine&) {}
inline void choiceHover(Engine&) {}
inline void clickMapPress(Engine&, int) {}
inline bool clickMapAllowsWindowParts(Engine&) { return false; }
inline void closeChoice(Engine&) {}
inline void closeClickMap(Engine&) {}

// SELECT: present the listed options of the current block depth (mode 2);
// CLICKMAP: open the named click map (mode 3).
inline void openChoice(Engine&) {}
inline void openClickMap(Engine&, const std::string&) {}

} // namespace qarn
