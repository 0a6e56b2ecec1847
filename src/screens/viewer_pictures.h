// The extras viewer's picture list as script commands see it.
// Not built yet: every hook below is marked QARN_NOT_BUILT and does nothing;
// one with a result returns the value for "nothing happened". The comments
// say what each hook is for.
#pragma once

#include <string_view>

#include "devtools/not_built.h"

namespace qarn {
struct Engine;
// Index of the named picture in the gallery list, or -1.
inline int findViewerPicture(Engine& e, std::string_view) {
    QARN_NOT_BUILT(e, "findViewerPicture");
    return -1;
}
// FULLOPEN: every item of the viewer becomes unlocked.
inline void unlockAllViewerItems(Engine& e) { QARN_NOT_BUILT(e, "unlockAllViewerItems"); }
// GRA_ENTRY: the picture counts as seen for the gallery.
inline void registerSeenPicture(Engine& e, std::string_view) { QARN_NOT_BUILT(e, "registerSeenPicture"); }

} // namespace qarn
