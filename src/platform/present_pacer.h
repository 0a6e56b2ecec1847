// Frame pacing of the window's present. The renderer is asked to wait for
// the vertical blank; many displays (remote or virtual ones, some drivers)
// ignore that and return at once. The pacer watches how far apart presents
// return: once several in a row come back in less than half a refresh
// period, the display is taken not to honour the wait, and from then on each
// present sleeps to the next point of a refresh grid, as a real vertical
// blank would. Times are microseconds of any monotonic clock.
#pragma once

#include <cstdint>

namespace qarn {

class PresentPacer {
public:
    // Presents in a row that must return early before the wait is taken as
    // not honoured.
    static constexpr int kFastPresentsToSwitch = 8;

    // The display's refresh rate; 0 or less (unknown) paces at 60 Hz.
    void setRefreshHz(int hz);
    int64_t periodUs() const { return periodUs_; }
    bool sleeping() const { return softwarePacing_; }

    // Called right after a present returned at `nowUs`; returns how long to
    // sleep before handing control back to the engine (0 = not at all).
    int64_t afterPresent(int64_t nowUs);
    // Called instead of a present when the window already shows the
    // picture: how long to sleep to the next refresh (of the software grid,
    // or of the vertical blanks counted from the last present's return).
    int64_t withoutPresent(int64_t nowUs);

private:
    int64_t periodUs_ = 1000000 / 60;
    bool softwarePacing_ = false;
    bool havePrevious_ = false;
    int64_t previousUs_ = 0;
    int fastInARow_ = 0;
    int64_t gridUs_ = 0; // a point of the refresh grid
};

} // namespace qarn
