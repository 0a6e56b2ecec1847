// The colour filter (system value S15) and the negative flag (S26) applied
// to every picture the image store loads.
//
// Filter word: bits 0-7 blue factor, 8-15 green, 16-23 red, 24-26 mode.
// Mode 0: each pixel becomes grey t = (B + G + R) / 3, then each channel is
// (t x factor) >> 8. Mode 1: each channel becomes (C x factor) >> 8. Other
// modes change nothing. A word of 0 is no filter. The negative flag, when
// odd, inverts B, G and R (255 - C) after the filter. Alpha is never
// touched.
#pragma once

#include <cstdint>
#include <span>

namespace qarn {

// Applies the filter word to BGRA pixels in place.
void applyColourFilter(std::span<uint32_t> pixels, int32_t filter);
// Inverts B, G, R in place.
void applyNegative(std::span<uint32_t> pixels);

} // namespace qarn
