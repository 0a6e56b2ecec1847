// Save and load screens.
#pragma once

#include "shell/engine.h"

namespace qarn {

inline void OpenSaveScreen(Engine&) {}
inline void OpenLoadScreen(Engine&) {}
inline void saveLoadPress(Engine&, int) {}
inline void saveLoadMove(Engine&) {}
inline void CloseSaveLoad(Engine&) {}

} // namespace qarn
