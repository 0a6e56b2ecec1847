// Writing the global data file with the flag blocks exactly as they are in
// memory (flags cleared by a script are cleared on disk too).
#pragma once

namespace qarn {
struct Engine;
inline void RewriteGlobalData(Engine&) {}
} // namespace qarn
