// Building the window parts (message window frames, quick buttons) at start-up.
#pragma once

namespace qarn {
struct Engine;
inline void buildWindowParts(Engine&) {}
} // namespace qarn
