// The glyph atlas "_FONTSET.QND" and the glyph work buffers.
#pragma once

#include <string>

namespace qarn {
struct Engine;
// The 256 x 256 glyph canvas and the three 64 KB glyph work buffers.
inline void createGlyphBuffers(Engine&) {}
// Loads the atlas from the cache file, or builds and stores it.
inline void loadGlyphAtlas(Engine&) {}
// Whether a font face of this name (Shift-JIS) is installed.
inline bool fontFaceInstalled(Engine&, const std::string&) { return false; }
} // namespace qarn
