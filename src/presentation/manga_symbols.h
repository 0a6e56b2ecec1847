// Manga symbols over the characters and the animated objects.
#pragma once

#include "shell/engine.h"

namespace qarn {

inline void symbolFrame(Engine&) {}
inline void symbolPress(Engine&) {}
inline void clearAllSymbols(Engine&) {}

} // namespace qarn
