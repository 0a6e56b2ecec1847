/*
 * Works out where the scaled game picture sits in a window, and converts between window sizes,
 * scales and positions. pictureRect() yields the rectangle that windowToGame() uses to map window
 * points back to game pixels. clientSizeForScale() and windowScaleOf() are a pair, going from
 * scale to size and back. Products are taken in 64 bits so that large sizes do not overflow.
 */
#include "platform/window_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qarn {
namespace {

// Division rounding towards negative infinity (positions left of the picture
// must stay negative even within one scaled pixel of its edge).
int64_t floorDiv(int64_t a, int64_t b) {
    // C++ division truncates towards zero, so -640 / 1440 gives 0; the next line corrects it to
    // -1.
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

} // namespace

PictureRect pictureRect(int clientWidth, int clientHeight, int gameWidth, int gameHeight,
                        int stripHeight, bool integerScale) {
    PictureRect r;
    const int64_t cw = std::max(clientWidth, 0);
    const int64_t ah = std::max(clientHeight - stripHeight, 0);
    const int64_t gw = std::max(gameWidth, 1);
    const int64_t gh = std::max(gameHeight, 1);
    // For a 640x480 game in 1920x1080 this is min(3, 2) = 2, a 1280x960 picture. It is 0 when the
    // window is smaller than the game, and the fractional branches then apply.
    const int64_t whole = std::min(cw / gw, ah / gh);
    int64_t w, h;
    if (integerScale && whole >= 1) { // the largest whole multiple that fits
        w = gw * whole;
        h = gh * whole;
    } else if (cw * gh <= ah * gw) { // width decides: bars above and below
        w = cw;
        h = (gh * cw + gw / 2) / gw;
    } else {                  // height decides: bars left and right
        // The same window without whole multiples gets height 1080 and width 1440, with bars of
        // 240 on each side. Adding half the divisor rounds to nearest.
        h = ah;
        w = (gw * ah + gh / 2) / gh;
    }
    r.width = static_cast<int>(w);
    r.height = static_cast<int>(h);
    r.x = static_cast<int>((cw - w) / 2);
    r.y = stripHeight + static_cast<int>((ah - h) / 2);
    return r;
}

// Results are not clamped to the game area. With a picture at x 240, 1440 wide, and a game width
// of 640, window x 239 maps to -1, 240 to 0 and 1679 to 639.
void windowToGame(const PictureRect& rect, int gameWidth, int gameHeight, int windowX,
                  int windowY, int& gameX, int& gameY) {
    const int64_t dx = int64_t(windowX) - rect.x;
    const int64_t dy = int64_t(windowY) - rect.y;
    // A picture of no size (a minimised window) maps one to one.
    gameX = rect.width > 0 ? static_cast<int>(floorDiv(dx * gameWidth, rect.width))
                           : static_cast<int>(dx);
    gameY = rect.height > 0 ? static_cast<int>(floorDiv(dy * gameHeight, rect.height))
                            : static_cast<int>(dy);
}

ClientSize clientSizeForScale(double scale, int gameWidth, int gameHeight, int stripHeight) {
    if (!(scale > 0.0) || !std::isfinite(scale)) scale = 1.0;
    const double w = std::max(1.0, std::round(gameWidth * scale));
    const double h = std::max(1.0, std::round(gameHeight * scale));
    // Capped before the cast, so a huge scale still fits an int.
    const double limit = 1 << 20;
    return {static_cast<int>(std::min(w, limit)),
            static_cast<int>(std::min(h, limit)) + std::max(stripHeight, 0)};
}

double windowScaleOf(int clientWidth, int clientHeight, int gameWidth, int gameHeight,
                     int stripHeight, double appliedScale) {
    // Returning the applied scale avoids drift from rounding: 640x480 at 1.001 gives 641x480,
    // which would measure back as 1.0.
    if (ClientSize{clientWidth, clientHeight} ==
        clientSizeForScale(appliedScale, gameWidth, gameHeight, stripHeight))
        return appliedScale;
    const int pictureHeight = clientHeight - std::max(stripHeight, 0);
    if (clientWidth <= 0 || pictureHeight <= 0 || gameWidth <= 0 || gameHeight <= 0)
        return appliedScale;
    return std::min(double(clientWidth) / gameWidth, double(pictureHeight) / gameHeight);
}

int keepSpanInside(int position, int size, int areaStart, int areaSize) {
    if (areaSize <= 0) return position;
    const int64_t end = int64_t(areaStart) + areaSize;
    int64_t p = position;
    if (p + size > end) p = end - size;
    // Tested last, so a span larger than the area lines up with its start: size 2000 in an area of
    // 0 to 1920 first moves to -80, then to 0.
    if (p < areaStart) p = areaStart;
    return static_cast<int>(p);
}

} // namespace qarn
