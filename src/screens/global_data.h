// The global data file "save00.sav": read flags, seen flags, settings and
// global flags.
#pragma once

#include "devtools/not_built.h"

namespace qarn {

struct Engine;

struct GlobalDataState {
    bool loaded = false;   // the file was read (or started anew) in this run
};

// Start-up: loads the global data into the banks. Returns whether it did.
inline bool loadGlobalData(Engine& e) { QARN_NOT_BUILT(e, "loadGlobalData"); return false; }
// Stores the global data at exit, only when it was loaded in this run (a run
// that stopped before the load must not overwrite the player's progress).
void storeGlobalData(Engine& engine);
// Writes the file with the flag blocks exactly as they are in memory (flags
// cleared by a script are cleared on disk too).
inline void RewriteGlobalData(Engine& e) { QARN_NOT_BUILT(e, "RewriteGlobalData"); }

} // namespace qarn
