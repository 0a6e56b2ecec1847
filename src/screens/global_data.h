// The global data file "save00.sav": read flags, seen flags, settings and
// global flags. Not built yet: the file is neither read nor written; the
// hooks are marked QARN_NOT_BUILT, and every run starts from empty banks.
#pragma once

#include "devtools/not_built.h"

namespace qarn {

struct Engine;

struct GlobalDataState {
    bool loaded = false;   // the file was read (or started anew) in this run
};

// Start-up: meant to load the global data into the banks. Returns whether it
// did, so false until it is built.
inline bool loadGlobalData(Engine& e) { QARN_NOT_BUILT(e, "loadGlobalData"); return false; }
// Exit: meant to store the global data, only when it was loaded in this run
// (a run that stopped before the load must not overwrite the player's
// progress). Nothing is loaded yet, so nothing is stored.
inline void storeGlobalData(Engine& e) { QARN_NOT_BUILT(e, "storeGlobalData"); }
// Meant to write the file with the flag blocks exactly as they are in memory
// (flags cleared by a script are cleared on disk too).
inline void RewriteGlobalData(Engine& e) { QARN_NOT_BUILT(e, "RewriteGlobalData"); }

} // namespace qarn
