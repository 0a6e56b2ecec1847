// The player-name entry of the confirmation dialog.
#pragma once

namespace qarn {
struct Engine;
// Empties the text being entered.
inline void clearNameEntryText(Engine&) {}
} // namespace qarn
