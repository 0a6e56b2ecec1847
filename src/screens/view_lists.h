// The extras viewer's lists (gallery pictures), built at start-up from "_view".
#pragma once

namespace qarn {
struct Engine;
inline void BuildViewLists(Engine&) {}
} // namespace qarn
