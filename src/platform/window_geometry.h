// Where the game picture sits in a window and how window pixels map back to
// game-screen pixels. The window's client area holds, from the top, the menu
// strip (0 pixels high when there is none) and below it the picture, scaled
// to fit with the game's aspect ratio kept and the rest letterboxed. The same
// rectangle places the picture and maps the pointer, so both always agree.
#pragma once

namespace qarn {

struct PictureRect {
    int x = 0, y = 0, width = 0, height = 0;
};

struct ClientSize {
    int width = 0, height = 0;
    bool operator==(const ClientSize&) const = default;
};

// The rectangle (in window pixels) that shows a gameWidth x gameHeight
// picture in a client area of clientWidth x clientHeight whose top stripHeight
// rows belong to the menu strip. The picture is centred in what is left.
// With `integerScale` the picture takes the largest whole multiple of the
// game size that fits (so every game pixel is a square of window pixels);
// a client smaller than the game size still gets the fitted picture.
PictureRect pictureRect(int clientWidth, int clientHeight, int gameWidth, int gameHeight,
                        int stripHeight, bool integerScale = false);

// Maps a window position to game-screen coordinates through `rect`. Positions
// left of or above the picture give negative coordinates (the menu strip lies
// above the picture, so pointing at it gives y < 0); positions right of or
// below it give coordinates of gameWidth/gameHeight or more.
void windowToGame(const PictureRect& rect, int gameWidth, int gameHeight, int windowX,
                  int windowY, int& gameX, int& gameY);

// The client size that shows the picture at `scale` (same factor both ways)
// with the menu strip above it. Never smaller than 1 x 1 picture pixel.
ClientSize clientSizeForScale(double scale, int gameWidth, int gameHeight, int stripHeight);

// The window scale shown by a client area: the factor the picture is drawn
// at (the smaller of width and height ratio, the strip not counted). When the
// client is exactly the size that `appliedScale` produced, that scale is
// returned unchanged, so a scale the engine applied reads back identically
// despite the rounding to whole pixels. A client with no room for the
// picture (minimised) reads as `appliedScale`.
double windowScaleOf(int clientWidth, int clientHeight, int gameWidth, int gameHeight,
                     int stripHeight, double appliedScale);

// Moves a span (a window's x or y extent, frame included) so it lies inside
// the area when it fits; a span larger than the area starts at its start.
int keepSpanInside(int position, int size, int areaStart, int areaSize);

} // namespace qarn
