// Layers of backgrounds, sprites and objects.
// Not built yet: every hook below is marked QARN_NOT_BUILT and does nothing;
// one with a result returns the value for "nothing happened". The comments
// say what each hook is for.
#pragma once

#include <string>
#include <vector>

#include "devtools/not_built.h"

namespace qarn {

struct Engine;

inline void releaseBackgroundZoom(Engine& e) { QARN_NOT_BUILT(e, "releaseBackgroundZoom"); }
inline void deleteOverlayGraphic(Engine& e) { QARN_NOT_BUILT(e, "deleteOverlayGraphic"); }
inline void clearAllSprites(Engine& e) { QARN_NOT_BUILT(e, "clearAllSprites"); }
inline void deleteAllObjects(Engine& e) { QARN_NOT_BUILT(e, "deleteAllObjects"); }
inline void removeFacePicture(Engine& e) { QARN_NOT_BUILT(e, "removeFacePicture"); }
inline void resetGroupLayout(Engine& e) { QARN_NOT_BUILT(e, "resetGroupLayout"); }
inline void showBackground(Engine& e, const std::string&) { QARN_NOT_BUILT(e, "showBackground"); }
// The compositor's wait flag (waitKind 7 lasts while it is set).
inline bool layerWaitFlag(Engine& e) { QARN_NOT_BUILT(e, "layerWaitFlag"); return false; }

// ---- Operations of the script commands ----
// BG, GRA, BGKEEP: the background with an effect number; BGKEEP keeps the
// sprites and their layout.
inline void showBackground(Engine& e, const std::string&, int, bool) { QARN_NOT_BUILT(e, "showBackground"); }
inline bool spritesOnStage(Engine& e) { QARN_NOT_BUILT(e, "spritesOnStage"); return false; }
// SPR: one name per group position ("-" keeps the sprite there, "" clears
// it) and the effect.
inline void showSpriteGroup(Engine& e, const std::vector<std::string>&, int) {
    QARN_NOT_BUILT(e, "showSpriteGroup");
}
// CLRS, CLRB: clear the sprites with an effect.
inline void clearSprites(Engine& e, int) { QARN_NOT_BUILT(e, "clearSprites"); }
// BRING: speed (0 fast, 1 normal, 2 slow) and one brightness per group position.
inline void setGroupBrightness(Engine& e, int, const std::vector<int>&) {
    QARN_NOT_BUILT(e, "setGroupBrightness");
}
// OVR: the overlay picture ("OFF" clears it) with an effect.
inline void showOverlay(Engine& e, const std::string&, int) { QARN_NOT_BUILT(e, "showOverlay"); }
// OBJ_SET object, name, x, y, flag; OBJ_DEL object (255 all).
inline void setObject(Engine& e, int, const std::string&, int, int, int) { QARN_NOT_BUILT(e, "setObject"); }
inline void deleteObject(Engine& e, int) { QARN_NOT_BUILT(e, "deleteObject"); }
// OBJ_IN (0), OBJ_OUT (1), OBJ_MOV (2): object, time, x, y, fourth number.
inline void moveObject(Engine& e, int, int, int, int, int, int) { QARN_NOT_BUILT(e, "moveObject"); }
// FACE: the face picture ("" removes it) with an effect.
inline void showFace(Engine& e, const std::string&, int) { QARN_NOT_BUILT(e, "showFace"); }
// SCROLL picture, speed, step (runs its own frames).
inline void scrollPicture(Engine& e, const std::string&, int, int) { QARN_NOT_BUILT(e, "scrollPicture"); }
// IN_SPR (0), OUT_SPR (1), MOV_SPR (2): group slot, time, x, y (runs its own frames).
inline void moveGroupSlot(Engine& e, int, int, int, int, int) { QARN_NOT_BUILT(e, "moveGroupSlot"); }
// POS_SPR slot, x, y, z.
inline void positionSprite(Engine& e, int, int, int, int) { QARN_NOT_BUILT(e, "positionSprite"); }
// CHAR slot, body name, x, y; DEL_CHAR slot (255 all).
inline void showCharacter(Engine& e, int, const std::string&, int, int) {
    QARN_NOT_BUILT(e, "showCharacter");
}
inline void deleteCharacter(Engine& e, int) { QARN_NOT_BUILT(e, "deleteCharacter"); }
// TRANS_SPR slot, alpha; ZOOM_SPR slot, percent.
inline void setSpriteAlpha(Engine& e, int, int) { QARN_NOT_BUILT(e, "setSpriteAlpha"); }
inline void setSpriteZoom(Engine& e, int, int) { QARN_NOT_BUILT(e, "setSpriteZoom"); }
// BGZOOM factor (per mille), time (ms), centre x, centre y.
inline void zoomBackground(Engine& e, int, int, int, int) { QARN_NOT_BUILT(e, "zoomBackground"); }
inline bool backgroundZoomRunning(Engine& e) { QARN_NOT_BUILT(e, "backgroundZoomRunning"); return false; }
// BG_ANIM name, flag.
inline void showBackgroundAnimation(Engine& e, const std::string&, int) {
    QARN_NOT_BUILT(e, "showBackgroundAnimation");
}
// SYNC T: the sprite name at a group position, then the group shown again.
inline void setGroupSpriteName(Engine& e, int, const std::string&) {
    QARN_NOT_BUILT(e, "setGroupSpriteName");
}
inline void showSpriteGroupAgain(Engine& e, int) { QARN_NOT_BUILT(e, "showSpriteGroupAgain"); }

// The rebuild of all graphics: the object graphics dropped and every named
// object reloaded; the layers of the current game mode repeated with effect -1.
inline void reloadObjectGraphics(Engine& e) { QARN_NOT_BUILT(e, "reloadObjectGraphics"); }
inline void replayModeLayers(Engine& e) { QARN_NOT_BUILT(e, "replayModeLayers"); }

} // namespace qarn
