#include "platform/present_pacer.h"

namespace qarn {

void PresentPacer::setRefreshHz(int hz) {
    periodUs_ = 1000000 / (hz > 0 ? hz : 60);
    if (periodUs_ <= 0) periodUs_ = 1;
}

int64_t PresentPacer::afterPresent(int64_t nowUs) {
    if (softwarePacing_) {
        // Sleep to the first grid point after now; a late frame waits for the
        // next one, as it would miss a vertical blank.
        int64_t since = nowUs - gridUs_;
        if (since < 0) return gridUs_ - nowUs; // clock went back: wait out the grid point
        int64_t periods = since / periodUs_ + 1;
        gridUs_ += periods * periodUs_;
        return gridUs_ - nowUs;
    }
    if (havePrevious_ && nowUs - previousUs_ < periodUs_ / 2) ++fastInARow_;
    else fastInARow_ = 0;
    havePrevious_ = true;
    previousUs_ = nowUs;
    if (fastInARow_ >= kFastPresentsToSwitch) {
        softwarePacing_ = true;
        gridUs_ = nowUs + periodUs_;
        return periodUs_;
    }
    return 0;
}

int64_t PresentPacer::withoutPresent(int64_t nowUs) {
    if (softwarePacing_) return afterPresent(nowUs);
    if (!havePrevious_) return periodUs_;
    const int64_t since = nowUs - previousUs_;
    if (since < 0) return periodUs_;
    return previousUs_ + (since / periodUs_ + 1) * periodUs_ - nowUs;
}

} // namespace qarn
