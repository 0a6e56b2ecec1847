// Manga symbols over the characters and the animated objects.
// Not built yet: every hook below is marked QARN_NOT_BUILT and does nothing;
// one with a result returns the value for "nothing happened". The comments
// say what each hook is for.
#pragma once

#include <string>

#include "devtools/not_built.h"

namespace qarn {

struct Engine;

inline void symbolFrame(Engine& e) { QARN_NOT_BUILT(e, "symbolFrame"); }
inline void symbolPress(Engine& e) { QARN_NOT_BUILT(e, "symbolPress"); }
inline void clearAllSymbols(Engine& e) { QARN_NOT_BUILT(e, "clearAllSymbols"); }
// Draws the symbols of a pass (0 below the sprites, 1 above them).
inline void drawSymbols(Engine& e, int) { QARN_NOT_BUILT(e, "drawSymbols"); }

// MANPU, OBJECT and SYNC M: a manga symbol or animated object by name and number.
inline void runSymbolCommand(Engine& e, const std::string&, int) { QARN_NOT_BUILT(e, "runSymbolCommand"); }

// The symbols' graphics, remade by the rebuild of all graphics.
inline void rebuildSymbolGraphics(Engine& e) { QARN_NOT_BUILT(e, "rebuildSymbolGraphics"); }

} // namespace qarn
