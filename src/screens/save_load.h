// Save and load screens.
// Not built yet: every hook below is marked QARN_NOT_BUILT and does nothing;
// one with a result returns the value for "nothing happened". The comments
// say what each hook is for.
#pragma once

#include <string>

#include "devtools/not_built.h"

namespace qarn {

struct Engine;

inline void OpenSaveScreen(Engine& e) { QARN_NOT_BUILT(e, "OpenSaveScreen"); }
inline void OpenLoadScreen(Engine& e) { QARN_NOT_BUILT(e, "OpenLoadScreen"); }
inline void saveLoadPress(Engine& e, int) { QARN_NOT_BUILT(e, "saveLoadPress"); }
inline void saveLoadMove(Engine& e) { QARN_NOT_BUILT(e, "saveLoadMove"); }
inline void CloseSaveLoad(Engine& e) { QARN_NOT_BUILT(e, "CloseSaveLoad"); }

// LOAD n: load slot file n; SAVE_THMB: the thumbnail picture ("" clears);
// the no-save flag S24.
inline void LoadSlot(Engine& e, int) { QARN_NOT_BUILT(e, "LoadSlot"); }
inline void SetSaveThumbnail(Engine& e, const std::string&) { QARN_NOT_BUILT(e, "SetSaveThumbnail"); }
inline void UpdateNoSaveFlag(Engine& e) { QARN_NOT_BUILT(e, "UpdateNoSaveFlag"); }

} // namespace qarn
