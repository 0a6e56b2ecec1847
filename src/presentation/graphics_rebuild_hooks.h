// Graphics that the rebuild of all graphics (and the glyph atlas) remake
// and that belong to subsystems which keep no graphics yet: each does
// nothing until its subsystem fills it in.
#pragma once

namespace qarn {

struct Engine;

// Message window, window parts, buttons and dialogs, from their pixel images.
inline void recreateWindowGraphics(Engine&) {}
// The object graphics: dropped, and every named object reloaded.
inline void reloadObjectGraphics(Engine&) {}
// The open overlay (backlog, configuration, save and load).
inline void rebuildOverlayGraphics(Engine&) {}
// The manga symbols.
inline void rebuildSymbolGraphics(Engine&) {}
// The layers of the current game mode, repeated with effect -1.
inline void replayModeLayers(Engine&) {}
// The message window's text items (reset when the hiragana images are made).
inline void resetMessageTextItems(Engine&) {}

} // namespace qarn
