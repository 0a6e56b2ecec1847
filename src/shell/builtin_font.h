// The built-in 16-pixel bitmap font.
#pragma once

namespace qarn {
struct Engine;
inline void buildBuiltinFont(Engine&) {}
} // namespace qarn
