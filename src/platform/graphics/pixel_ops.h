// The pixel-image operations used by the layers, transitions, symbols and the
// battle: copies and blends of 32-bit software images of qarn::Graphics
// (bytes blue, green, red, alpha; pitch = width x 4), with this exact
// arithmetic (all integer, the same on every code path):
//
// - blendImage: for each source pixel with alpha a != 0, each of B, G, R of
//   the target becomes ((255 - a) x target + source x a) >> 8. The target
//   alpha is kept (TargetAlpha::Keep) or becomes the larger of the two
//   (TargetAlpha::Max, used when parts are composed into a figure). A fully
//   transparent source pixel leaves the target as it is.
// - maskBlendImage: where the mask byte m is non-zero, every byte of the
//   target (alpha too) becomes ((255 - m) x target + source x m) >> 8. The
//   mask byte is the index of an 8-bit image, or the first (blue) byte of a
//   32-bit image's pixel.
// - fillImageRect / outlineImageRect: the corners are put into order and the
//   rectangle x1 <= x < x2, y1 <= y < y2 is clipped to the image; the outline
//   is its one-pixel border.
//
// Every operation clips to the images involved (nothing is written or read
// outside them) and a handle of -1 (or any bad handle, or an 8-bit image
// where a 32-bit one is needed) makes it do nothing and return -1.
#pragma once

#include <cstdint>

namespace qarn {

class Graphics;

enum class TargetAlpha { Keep, Max };

// A new 32-bit image with the same pixels: without alpha (alpha bytes 255),
// or alpha-capable (alpha copied). 8-bit sources are expanded through their
// palette. Returns the new handle or -1.
int copyImageWithoutAlpha(Graphics& g, int src);
int copyImageWithAlpha(Graphics& g, int src);

// The whole source copied into the target with its top-left at (x, y).
int blitImage(Graphics& g, int src, int dst, int x, int y);

// The source blended over the target at (x, y); the second form takes the
// source rectangle (sx, sy, sw, sh) (clipped to the source).
int blendImage(Graphics& g, int src, int dst, int x, int y, TargetAlpha alpha = TargetAlpha::Keep);
int blendImageRect(Graphics& g, int src, int sx, int sy, int sw, int sh, int dst, int x, int y,
                   TargetAlpha alpha = TargetAlpha::Keep);

// src blended into dst through mask, all three aligned at their top-left,
// over the area the three have in common.
int maskBlendImage(Graphics& g, int src, int dst, int mask);

int fillImageRect(Graphics& g, int image, int x1, int y1, int x2, int y2, uint32_t bgra);
int outlineImageRect(Graphics& g, int image, int x1, int y1, int x2, int y2, uint32_t bgra);

} // namespace qarn
