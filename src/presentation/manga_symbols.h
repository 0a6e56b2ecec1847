// Manga symbols over the characters and the animated objects.
#pragma once

#include <string>

#include "engine.h"

namespace qarn {

inline void symbolFrame(Engine&) {}
inline void symbolPress(Engine&) {}
inline void clearAllSymbols(Engine&) {}

// MANPU, OBJECT and SYNC M: a manga symbol or animated object by name and number.
inline void runSymbolCommand(Engine&, const std::string&, int) {}

} // namespace qarn
