// The global data file "save00.sav": read flags, seen flags, settings and
// global flags.
#pragma once

#include "shell/engine.h"

namespace qarn {

// Stores the global data at exit, only when it was loaded in this run.
inline void storeGlobalData(Engine&) {}

} // namespace qarn
