// Font sizes given for a 96-pixels-per-inch screen, scaled to the screen's
// logical pixels per inch.
#pragma once

namespace qarn {

struct Engine;

// The screen's logical pixels per inch (96 unless the platform reports
// another value).
struct ScreenDpi {
    int logicalDpi = 96;
};

// size x 96 / dpi (integer division); a dpi of 0 or less leaves the size.
int ScaleForDpi(int size, int dpi);
int ScaleForDpi(const Engine& e, int size);

} // namespace qarn
