// Save and load screens.
#pragma once

#include <string>

#include "engine.h"

namespace qarn {

inline void OpenSaveScreen(Engine&) {}
inline void OpenLoadScreen(Engine&) {}
inline void saveLoadPress(Engine&, int) {}
inline void saveLoadMove(Engine&) {}
inline void CloseSaveLoad(Engine&) {}

// LOAD n: load slot file n; SAVE_THMB: the thumbnail picture ("" clears);
// the no-save flag S24.
inline void LoadSlot(Engine&, int) {}
inline void SetSaveThumbnail(Engine&, const std::string&) {}
inline void UpdateNoSaveFlag(Engine&) {}

} // namespace qarn
