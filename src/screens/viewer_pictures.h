// The extras viewer's picture list as script commands and the layers see it.
#pragma once

#include <string_view>

namespace qarn {
struct Engine;
// Index of the named picture in the gallery list (letter case ignored), or -1.
int findViewerPicture(Engine& e, std::string_view name);
// FULLOPEN: every gallery picture seen and every recollection flag set.
void unlockAllViewerItems(Engine& e);
// A shown picture whose name is in the gallery list: E998 and its seen flag
// are set (the global data file is not written here).
void registerSeenPicture(Engine& e, std::string_view name);

} // namespace qarn
