// The extras viewer's picture list as script commands see it.
#pragma once

#include <string_view>

namespace qarn {
struct Engine;
// Index of the named picture in the gallery list, or -1.
inline int findViewerPicture(Engine&, std::string_view) { return -1; }
// FULLOPEN: every item of the viewer becomes unlocked.
inline void unlockAllViewerItems(Engine&) {}
// GRA_ENTRY: the picture counts as seen for the gallery.
inline void registerSeenPicture(Engine&, std::string_view) {}

} // namespace qarn
