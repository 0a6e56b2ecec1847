// Layers of backgrounds, sprites and objects.
#pragma once

#include <string>
#include <vector>

#include "engine.h"

namespace qarn {

inline void releaseBackgroundZoom(Engine&) {}
inline void deleteOverlayGraphic(Engine&) {}
inline void clearAllSprites(Engine&) {}
inline void deleteAllObjects(Engine&) {}
inline void removeFacePicture(Engine&) {}
inline void resetGroupLayout(Engine&) {}
inline void showBackground(Engine&, const std::string&) {}
// The compositor's wait flag (waitKind 7 lasts while it is set).
inline bool layerWaitFlag(Engine&) { return false; }

// ---- Operations of the script commands (they act once the layers are built) ----
// BG, GRA, BGKEEP: the background with an effect number; BGKEEP keeps the
// sprites and their layout.
inline void showBackground(Engine&, const std::string&, int, bool) {}
inline bool spritesOnStage(Engine&) { return false; }
// SPR: one name per group position ("-" keeps the sprite there, "" clears
// it) and the effect.
inline void showSpriteGroup(Engine&, const std::vector<std::string>&, int) {}
// CLRS, CLRB: clear the sprites with an effect.
inline void clearSprites(Engine&, int) {}
// BRING: speed (0 fast, 1 normal, 2 slow) and one brightness per group position.
inline void setGroupBrightness(Engine&, int, const std::vector<int>&) {}
// OVR: the overlay picture ("OFF" clears it) with an effect.
inline void showOverlay(Engine&, const std::string&, int) {}
// OBJ_SET object, name, x, y, flag; OBJ_DEL object (255 all).
inline void setObject(Engine&, int, const std::string&, int, int, int) {}
inline void deleteObject(Engine&, int) {}
// OBJ_IN (0), OBJ_OUT (1), OBJ_MOV (2): object, time, x, y, fourth number.
inline void moveObject(Engine&, int, int, int, int, int, int) {}
// FACE: the face picture ("" removes it) with an effect.
inline void showFace(Engine&, const std::string&, int) {}
// SCROLL picture, speed, step (runs its own frames).
inline void scrollPicture(Engine&, const std::string&, int, int) {}
// IN_SPR (0), OUT_SPR (1), MOV_SPR (2): group slot, time, x, y (runs its own frames).
inline void moveGroupSlot(Engine&, int, int, int, int, int) {}
// POS_SPR slot, x, y, z.
inline void positionSprite(Engine&, int, int, int, int) {}
// CHAR slot, body name, x, y; DEL_CHAR slot (255 all).
inline void showCharacter(Engine&, int, const std::string&, int, int) {}
inline void deleteCharacter(Engine&, int) {}
// TRANS_SPR slot, alpha; ZOOM_SPR slot, percent.
inline void setSpriteAlpha(Engine&, int, int) {}
inline void setSpriteZoom(Engine&, int, int) {}
// BGZOOM factor (per mille), time (ms), centre x, centre y.
inline void zoomBackground(Engine&, int, int, int, int) {}
inline bool backgroundZoomRunning(Engine&) { return false; }
// BG_ANIM name, flag.
inline void showBackgroundAnimation(Engine&, const std::string&, int) {}
// SYNC T: the sprite name at a group position, then the group shown again.
inline void setGroupSpriteName(Engine&, int, const std::string&) {}
inline void showSpriteGroupAgain(Engine&, int) {}

} // namespace qarn
