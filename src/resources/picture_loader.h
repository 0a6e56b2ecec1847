// Pictures by name: the search through the archives and picture packs, and
// PNG files of the packs.
#pragma once

#include <string_view>

namespace qarn {

struct Engine;

// The picture of this name as a new 32-bit pixel image with alpha (the
// caller owns it), or -1. Searched in this order, the name upper-cased:
// append archives 9 down to 1 (entries of the picture kind), picture packs
// 9 down to 0 (folder prefix + name + ".png"), image archives 9 down to 0.
// A picture that is found but cannot be decoded is reported and gives -1;
// a name that would leave its folder is never looked up in the packs.
int loadPicture(Engine& e, std::string_view name);

// A picture file of the game folder (a data path, Shift-JIS) loaded into a
// new 32-bit pixel image with alpha, or -1.
int loadPngPicture(Engine& e, std::string_view dataPath);

} // namespace qarn
