// The runtime's pseudo-random generator: numbers 0-32767 from a seedable
// linear congruential sequence (multiplier 214013, increment 2531011, bits
// 16-30 of the state), so runs with the same seed repeat exactly.
#pragma once

#include <cstdint>

namespace qarn {

class Random {
public:
    explicit Random(uint32_t seed = 1) : state_(seed) {}
    void seed(uint32_t s) { state_ = s; }
    int next() {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 0x7FFF);
    }

private:
    uint32_t state_;
};

} // namespace qarn
