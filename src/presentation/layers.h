// Layers of backgrounds, sprites and objects: the operations of the layer
// commands on the layer record (presentation/layer_state.h).
#pragma once

#include <string>
#include <vector>

#include "presentation/layer_state.h"

namespace qarn {

struct Engine;

// The name upper-cased and passed through the costume substitution: the
// first prefix with a non-zero selector that occurs in the name has the
// first of its body names found in the name replaced by the selected one.
std::string substituteBody(const Engine& e, const std::string& name);

// Releases the zoom pictures and sets mode, factor, centre and steps to 0.
void releaseBackgroundZoom(Engine& e);
// Deletes the overlay picture (the name stays).
void deleteOverlayGraphic(Engine& e);
// Empties the sprites (as CLRS, without an effect).
void clearAllSprites(Engine& e);
void deleteAllObjects(Engine& e);
void removeFacePicture(Engine& e);
// The default group layout: x table, y table 0, initial and group alphas
// 255, group offsets 0.
void resetGroupLayout(Engine& e);
// The background without an effect, keeping the sprites.
void showBackground(Engine& e, const std::string& name);
// The background shows this pixel image (the layer takes it over), without
// parts and without an effect; the remembered name stays (a closed click
// map leaves its picture so).
void showBackgroundImage(Engine& e, int image);
// The compositor's wait flag (waitKind 7 lasts while it is set).
bool layerWaitFlag(Engine& e);

// ---- Operations of the script commands ----
// BG, GRA, BGKEEP: the background with an effect number; BGKEEP keeps the
// sprites and their layout.
void showBackground(Engine& e, const std::string& name, int effect, bool keepSprites);
bool spritesOnStage(Engine& e);
// SPR: one name per group position ("-" keeps the sprite there, "" clears
// it) and the effect.
void showSpriteGroup(Engine& e, const std::vector<std::string>& names, int effect);
// CLRS, CLRB: clear the sprites with an effect.
void clearSprites(Engine& e, int effect);
// BRING: speed (0 fast, 1 normal, 2 slow) and one brightness 0..255 per
// group position from position 0; the positions not listed return to 255,
// so a BRING without numbers lights the whole group again. From the
// brightness shown now, each position changes to its new level in 160 ms
// (fast), 320 ms (normal) or 640 ms (slow), at once in skip mode.
void setGroupBrightness(Engine& e, int speed, const std::vector<int>& levels);
// The brightness of group position 0..4 at the current frame time (255
// for any other slot).
int groupBrightness(const Engine& e, int position);
// The running brightness change: time left in ms (0 when none runs).
int groupBrightnessMsLeft(const Engine& e);
// OVR: the overlay picture ("OFF" clears it) with an effect.
void showOverlay(Engine& e, const std::string& name, int effect);
// OBJ_SET object, name, x, y, flag; OBJ_DEL object (255 all).
void setObject(Engine& e, int object, const std::string& name, int x, int y, int flag);
void deleteObject(Engine& e, int object);
// OBJ_IN (0), OBJ_OUT (1), OBJ_MOV (2): object, time, x, y, fourth number.
// Runs its own frames until the move ends.
void moveObject(Engine& e, int kind, int object, int time, int x, int y, int fourth);
// FACE: the face picture ("" removes it) with an effect.
void showFace(Engine& e, const std::string& name, int effect);
// SCROLL picture, direction (the picture moves 0 down, 1 right, 2 up,
// 3 left: 0 and 2 scroll a tall picture, 1 and 3 a wide one), speed 0-5
// (1 to 32 pixels a frame). Runs its own frames; a held mouse button stops
// it. The view it ends on becomes the background picture.
void scrollPicture(Engine& e, const std::string& name, int direction, int speed);
// IN_SPR (0), OUT_SPR (1), MOV_SPR (2): group slot, time, x, y (runs its own frames).
void moveGroupSlot(Engine& e, int kind, int slot, int time, int x, int y);
// The pieces of a set sprite in one picture (a new pixel image with alpha,
// or -1): each part blended into a copy of the body at its offsets.
int composeSetSprite(Engine& e, const SpriteSlot& slot);
// A sprite name (a picture, or a "#" set of the sprite-set list) composed
// into one new pixel image with alpha, loaded apart from the layer caches:
// the body with every part blended at its offsets. bodyX and bodyY receive
// the set's body offsets (0 for a picture). -1 when the body is missing.
int composeSpriteNameImage(Engine& e, const std::string& name, int& bodyX, int& bodyY);
// Whether a name is a set of the sprite-set list or an existing picture.
bool spriteNameExists(Engine& e, const std::string& name);
// The graphic drawn for the moving set sprite of slot `movingSlot`, made
// (again) from its pieces; none when the slot shows nothing.
void composeMovingSprite(Engine& e);
// POS_SPR slot, x, y, z.
void positionSprite(Engine& e, int slot, int x, int y, int z);
// CHAR slot, body name, x, y; DEL_CHAR slot (255 all).
void showCharacter(Engine& e, int slot, const std::string& name, int x, int y);
void deleteCharacter(Engine& e, int slot);
// TRANS_SPR slot, alpha; ZOOM_SPR slot, percent.
void setSpriteAlpha(Engine& e, int slot, int alpha);
void setSpriteZoom(Engine& e, int slot, int percent);
// BGZOOM factor (per mille), time (ms), centre x, centre y.
void zoomBackground(Engine& e, int factor, int time, int x, int y);
bool backgroundZoomRunning(Engine& e);
// One frame of the running zoom move (called by the composition).
void advanceBackgroundZoom(Engine& e);
// BG_ANIM name, flag.
void showBackgroundAnimation(Engine& e, const std::string& name, int flag);
// The graphic of the animation frame due now (loaded when it changed; the
// animation starts again when the next frame is missing).
int backgroundAnimationFrame(Engine& e);
// SYNC T: the sprite name at a group position, then the group shown again.
void setGroupSpriteName(Engine& e, int slot, const std::string& name);
// The group is shown again with its names and the effect: as many slots as
// it has, or, with no group on the screen, up to the last named one of 0-4.
void showSpriteGroupAgain(Engine& e, int effect);

// The rebuild of all graphics: the object graphics dropped and every named
// object reloaded; the layers of the current game mode repeated with effect -1.
void reloadObjectGraphics(Engine& e);
void replayModeLayers(Engine& e);

} // namespace qarn
