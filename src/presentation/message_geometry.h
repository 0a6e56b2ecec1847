// The message window's geometry and opacity as a new game starts.
#pragma once

namespace qarn {
struct Engine;
// Copies the normal window set of the configuration into the current window.
inline void applyNormalWindowGeometry(Engine&) {}
// Applies the message-window opacity setting.
inline void applyWindowOpacity(Engine&) {}
} // namespace qarn
