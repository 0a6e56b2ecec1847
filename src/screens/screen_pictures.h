// Pictures of the system screens: a pixel image with the graphic made from
// it, loaded, drawn (a lost graphic is made again from its pixels) and
// released by the screen that owns them.
#pragma once

#include <cstdint>

#include "screens/system_menu_state.h"

namespace qarn {

struct Engine;

// The picture of an image the caller hands over (-1: none).
ScreenPicture pictureFromImage(Engine& e, int image);
void release(Engine& e, ScreenPicture& p);
void drawPicture(Engine& e, ScreenPicture& p, int x, int y);
void remakeGraphic(Engine& e, ScreenPicture& p);
// A picture of the given size filled with one colour (BGRA); no graphic yet.
ScreenPicture blankPicture(Engine& e, int w, int h, uint32_t fill);

} // namespace qarn
