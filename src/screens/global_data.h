// The global data file "save00.sav": read flags, seen flags, settings and
// global flags.
#pragma once

namespace qarn {

struct Engine;

struct GlobalDataState {
    bool loaded = false;   // the file was read (or started anew) in this run
};

// Start-up: loads the global data into the banks. Returns whether it did.
inline bool loadGlobalData(Engine&) { return false; }
// Stores the global data at exit, only when it was loaded in this run (a run
// that stopped before the load must not overwrite the player's progress).
void storeGlobalData(Engine& engine);

} // namespace qarn
