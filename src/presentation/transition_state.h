// The transition record and the screen shake: what runs between a layer
// change and the screen, kept in the engine. Handles are -1 for none.
#pragma once

#include <cstdint>
#include <string>

namespace qarn {

// The screen shake. Offsets are this frame's, worked out before the layers
// are drawn: the global ones move every layer but the message window, the
// jitter only the background and its parts.
struct ShakeState {
    int32_t type = 0;       // 0 none, 1 horizontal, 2 vertical, 3 both, 4 background jitter
    int32_t amplitude = 0;  // pixels
    int32_t count = 0;      // left; one less every third frame
    int32_t initialCount = 0;
    int32_t subFrame = 0;   // frames counted while the count is above 0
    int32_t x = 0, y = 0;
    int32_t jitterX = 0, jitterY = 0;
};

struct TransitionState {
    int32_t effect = 0;   // the running effect number, 0 none
    int32_t progress = 0; // p
    int32_t total = 0;    // t of the timed effects 126 and 127
    int capture = -1;     // graphic of the screen shown before the change
    // The rule image of MASK and MFADE: its name, pixel image and rule graphic.
    std::string ruleName;
    int ruleImage = -1, ruleGraphic = -1;
    // The generated mask (MAKE_MASK and the mask effects): an 8-bit grey
    // image of the screen size and its rule graphic.
    int maskImage = -1, maskGraphic = -1;
    ShakeState shake;
};

} // namespace qarn
