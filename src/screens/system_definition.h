// The system definition file "_system" read at start-up.
#pragma once

namespace qarn {
struct Engine;
inline void readSystemDefinition(Engine&) {}
} // namespace qarn
