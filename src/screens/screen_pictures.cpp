/*
 * Pairs a pixel image with the graphic drawn from it. The image is the lasting source, so it must
 * live as long as the picture: drawPicture and remakeGraphic throw away a graphic and build
 * another from it, and release frees both.
 */
#include "screens/screen_pictures.h"

#include <algorithm>

#include "engine.h"

namespace qarn {

ScreenPicture pictureFromImage(Engine& e, int image) {
    ScreenPicture p;
    if (image < 0) return p;
    p.image = image;
    e.graphics.imageSize(image, p.width, p.height);
    p.graphic = e.graphics.makeGraphicFromImage(image);
    return p;
}

void release(Engine& e, ScreenPicture& p) {
    if (p.graphic >= 0) e.graphics.deleteGraphic(p.graphic);
    if (p.image >= 0) e.graphics.deleteImage(p.image);
    p = {};
}

// Draws a picture; a graphic that was lost is made again from its pixels.
void drawPicture(Engine& e, ScreenPicture& p, int x, int y) {
    if (!p.loaded()) return;
    // A result of 0 means it was drawn. Otherwise the graphic is replaced and drawn once more,
    // with no further attempt.
    if (e.graphics.draw(x, y, p.graphic, true) == 0) return;
    if (p.graphic >= 0) e.graphics.deleteGraphic(p.graphic);
    p.graphic = e.graphics.makeGraphicFromImage(p.image);
    e.graphics.draw(x, y, p.graphic, true);
}

// Also gives a blankPicture its first graphic, once its pixels are ready.
void remakeGraphic(Engine& e, ScreenPicture& p) {
    if (p.graphic >= 0) e.graphics.deleteGraphic(p.graphic);
    p.graphic = p.image >= 0 ? e.graphics.makeGraphicFromImage(p.image) : -1;
}

// A transparent picture of the given size.
ScreenPicture blankPicture(Engine& e, int w, int h, uint32_t fill) {
    ScreenPicture p;
    p.image = e.graphics.makeImage(std::max(w, 1), std::max(h, 1), true);
    if (p.image < 0) return p;
    p.width = std::max(w, 1);
    p.height = std::max(h, 1);
    e.graphics.fillImage(p.image, fill);
    return p;
}

} // namespace qarn
