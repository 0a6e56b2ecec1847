// The layer record: background, sprites, objects, overlay and face, with
// the graphics the compositor draws. Names, the sprite count and the
// positions, alphas and zoom of the slots are what a saved game carries;
// the object records, the group layout tables, the overlay pass and the
// draw pattern live in the system values (bank S). The group brightness
// (BRING) is not among what a saved game carries. Every handle is -1 for
// none.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qarn {

inline constexpr int kBackgroundParts = 9;
inline constexpr int kSpriteParts = 7; // the body and six parts

// BackgroundLayer::mode.
enum BackgroundMode : int32_t {
    BackgroundPlain = 0,
    BackgroundZoomRequested = 1,
    BackgroundZoomActive = 2,
    BackgroundZoomOff = 3,
    BackgroundAnimation = 5,
};

// A base picture of the zoom, kept to switch between a few backgrounds.
struct ZoomCacheEntry {
    std::string name;
    int image = -1; // owned
    int width = 0, height = 0;
};

// The background zoom: factor (per mille) and centre (image pixels), x 256.
struct BackgroundZoom {
    int32_t factor = 0;
    int32_t centreX = 0, centreY = 0;
    int32_t width = 0, height = 0; // of the zoomed picture
    int32_t steps = 0;             // of the running zoom move
    int32_t targetX = 0, targetY = 0;
    int32_t stepX = 0, stepY = 0, stepFactor = 0;
    int image = -1;   // the composed zoom picture (owned)
    int graphic = -1;
    std::array<ZoomCacheEntry, 4> cache; // most recently used first
};

// The background frame animation.
struct BackgroundFrames {
    std::string name;  // upper case
    int digits = 0;    // of the frame numbers, 1..5
    int32_t startMs = 0;
    int32_t frame = 0; // frames since the start (frame + 1 is shown)
    int graphic = -1;
};

struct BackgroundLayer {
    std::string name;     // after body substitution
    int image = -1;       // the store's pixel image (held), or the colour image
    int graphic = -1;
    bool colourImage = false; // `image` is the layer's own (a colour fill, a scrolled view)
    int32_t mode = BackgroundPlain;
    int partCount = 0;    // 0..9
    std::array<int, kBackgroundParts> parts{}; // background part cache indices
    BackgroundZoom zoom;
    BackgroundFrames animation;
};

struct SpriteSlot {
    std::string name;     // empty: the slot is not in use
    int partCount = 0;    // 1 the body only, up to 7
    std::array<int, kSpriteParts> parts{-1, -1, -1, -1, -1, -1, -1}; // [0] body cache, others part cache
    int32_t leftX = 0, topY = 0, halfWidth = 0, placement = 0;
    int32_t centreX = 0, centreY = 0, width = 0, height = 0;
    int32_t alpha = 255;
    int32_t zoom = 0;     // percent, 0 not zoomed
    int32_t offsetX = 0, offsetY = 0;
    // The individual position given by CHAR.
    int32_t positionX = 0, positionY = 0;
    // Group-move state (slots 0..4): alpha, x and y offset, all x 256.
    int32_t groupAlpha = 255 * 256, groupOffsetX = 0, groupOffsetY = 0;
};

// The brightness of the group positions 0..4 (BRING), 0..255, drawn as
// the draw brightness of each group sprite: every position changes
// linearly from `from` at `startMs` to `target` at `startMs + durationMs`.
struct GroupBrightness {
    std::array<int32_t, 5> from{255, 255, 255, 255, 255};
    std::array<int32_t, 5> target{255, 255, 255, 255, 255};
    int32_t startMs = 0;
    int32_t durationMs = 0;
};

// The picture of an object; its eight-word record is in bank S.
struct ObjectPicture {
    std::string name;
    int image = -1;   // held in the store
    int graphic = -1;
};

struct OverlayLayer {
    std::string name;
    int graphic = -1;
};

struct FaceImage {
    std::string name;
    int layerCount = 0; // 0 none, 1 face, 2 face and one part
    int image = -1, graphic = -1;
    int partImage = -1, partGraphic = -1;
    int32_t alpha = 255;
    int32_t x = 0, y = 0, partX = 0, partY = 0;
    int32_t width = 0;
};

struct LayerState {
    BackgroundLayer background;
    std::array<SpriteSlot, 40> sprites;
    // n > 0 group mode with n slots, -1 individual mode, 0 no sprites.
    int32_t spriteCount = 0;
    GroupBrightness brightness;
    std::array<ObjectPicture, 32> objects;
    OverlayLayer overlay;
    FaceImage face;
    // While a set sprite of the group moves: its pieces composed into one
    // graphic, drawn in place of them, and the slot it belongs to.
    int movingGraphic = -1;
    int movingSlot = -1;
};

// Object record words (object s at S200 + 8s).
enum ObjectWord { ObjectState = 0, ObjectX = 1, ObjectY = 2, ObjectAlpha = 3 };
// Object states: set by OBJ_SET; 1 and 3 are drawn in their own passes.
enum ObjectStateValue { ObjectEmpty = 0, ObjectBelowSprites = 1, ObjectSet = 2, ObjectAboveWindow = 3 };
// Overlay passes (S18).
enum OverlayPass { OverlayAboveSprites = 0, OverlayAboveBackground = 1, OverlayAboveWindow = 2 };

} // namespace qarn
