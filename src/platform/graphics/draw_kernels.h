// The per-row kernels of the rasteriser: every draw of qarn::Graphics is cut
// into rows and each row is handed to these functions. One plain reference
// implementation defines the arithmetic; the SSE2 and AVX2 versions must give
// the same bytes for every input (tests/unit/graphics_simd_test.cpp checks
// them against the reference).
//
// Pixels are 32-bit words holding the bytes blue, green, red, alpha (BGRA in
// memory, 0xAARRGGBB as a little-endian word).
#pragma once

#include <cstdint>

namespace qarn::draw {

enum class KernelLevel { Reference, Sse2, Avx2 };

enum class BlendOp : uint8_t { Alpha, Add, Sub };

// round(x / 255) for 0 <= x <= 65535, in a form that 16-bit vector lanes can
// compute exactly: t = x + 128; (t + (t >> 8)) >> 8.
constexpr uint32_t div255(uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// How a row of source pixels is combined with the target row.
//
// Per pixel, with s the source, d the target (channels 0-255):
//   s.c  = div255(s.c * bright.c) for c in b, g, r   (only when `bright`)
//   a    = useSourceAlpha ? s.a : 255
//   w    = weights ? weights[i] : weight
//   a    = div255(a * w)
//   Alpha: d.c = div255(s.c * a + d.c * (255 - a))
//          d.a = div255(255 * a + d.a * (255 - a))   ("over")
//   Add:   d.c = min(255, d.c + div255(s.c * a)), d.a unchanged
//   Sub:   d.c = max(0,   d.c - div255(s.c * a)), d.a unchanged
struct ComposeParams {
    BlendOp op = BlendOp::Alpha;
    bool useSourceAlpha = true;
    bool bright = false;
    uint8_t brightB = 255, brightG = 255, brightR = 255;
    uint8_t weight = 255;
};

// A rectangle of source pixels; pitch in pixels.
struct SourceView {
    const uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    int pitch = 0;
};

// Samplers fill out[0..n) with the source sampled at (u + i*du, v + i*dv),
// coordinates in 16.16 fixed point where pixel k covers [k, k+1).
//  nearest:  the pixel (floor(u), floor(v)), clamped into the source.
//  bilinear: u' = u - 0.5, v' = v - 0.5; x0 = floor(u'), fx = 7-bit fraction
//            of u' (0..127), both clamped to the edge (x0 < 0 gives x0 = 0,
//            fx = 0; x0 >= w-1 gives x0 = w-1, fx = 0); x1 = min(x0+1, w-1);
//            likewise y. Per channel:
//            top = p00*(128-fx) + p01*fx, bottom = p10*(128-fx) + p11*fx,
//            out = (top*(128-fy) + bottom*fy + 8192) >> 14.
using SampleFn = void (*)(uint32_t* out, int n, const SourceView& src, int64_t u, int64_t v,
                          int64_t du, int64_t dv);

// Bilinear samples of one target row of a stretch, where every sample of the
// row has the same v. The horizontal taps are the same for every row of one
// draw, so they are worked out once (stretchTaps): x0[i] is the left column
// and weights[i] the word (fx << 16) | (128 - fx) of sample i, as the
// bilinear sampler finds them for u + i*du. The result equals the bilinear
// sampler's. scratch holds (src.width + 1) * 4 int16 values.
using StretchRowFn = void (*)(uint32_t* out, int n, const SourceView& src, int64_t v,
                              const int32_t* x0, const int32_t* weights, int16_t* scratch);

using ComposeFn = void (*)(uint32_t* dst, const uint32_t* src, const uint8_t* weights, int n,
                           const ComposeParams& p);

// The samples bilinearStretchRow makes, combined straight into dst[0..n) as
// compose(dst, samples, nullptr, n, p) would; rowBuffer holds n pixels for
// the versions that sample the row first.
using StretchComposeFn = void (*)(uint32_t* dst, int n, const SourceView& src, int64_t v,
                                  const int32_t* x0, const int32_t* weights, int16_t* scratch,
                                  uint32_t* rowBuffer, const ComposeParams& p);

// The samples sampleBilinearInside takes for (u + i*du, v + i*dv), combined
// straight into dst[0..n) as compose(dst, samples, nullptr, n, p) would.
using InsideComposeFn = void (*)(uint32_t* dst, int n, const SourceView& src, int64_t u,
                                 int64_t v, int64_t du, int64_t dv, const ComposeParams& p);

struct Kernels {
    // dst[i] = src[i] with alpha 255.
    void (*copyOpaque)(uint32_t* dst, const uint32_t* src, int n);
    // The combination described at ComposeParams; weights may be null.
    void (*compose)(uint32_t* dst, const uint32_t* src, const uint8_t* weights, int n,
                    const ComposeParams& p);
    SampleFn sampleNearest;
    SampleFn sampleBilinear;
    // The bilinear sampler for rows whose every sample has its four
    // neighbours inside the source, so no tap is clamped: 0 <= floor(u - 0.5)
    // <= width - 2 and 0 <= floor(v - 0.5) <= height - 2 for each sample
    // (see insideSpan). Same results as sampleBilinear.
    SampleFn sampleBilinearInside;
    StretchRowFn bilinearStretchRow;
    // The pixel-image blend: where s.a != 0, each of b, g, r of the target
    // becomes ((255 - s.a) * d + s * s.a) >> 8; the target alpha is kept, or
    // becomes max(d.a, s.a) when keepTargetAlpha is false.
    void (*blendOver)(uint32_t* dst, const uint32_t* src, int n, bool keepTargetAlpha);
    // sampleBilinearInside and compose in one pass, with no row buffer in
    // between (the AVX2 version blends each block of eight samples as it
    // makes them when p.op is Alpha).
    InsideComposeFn sampleBilinearInsideCompose;
    // bilinearStretchRow and compose in one pass (the AVX2 version blends
    // each block of eight samples as it makes them when p.op is Alpha).
    StretchComposeFn bilinearStretchRowCompose;
    // out[i] = table[in[i]] for a 256-entry table.
    void (*lookupBytes)(uint8_t* out, const uint8_t* in, int n, const uint8_t* table);
};

const Kernels& kernels(KernelLevel level);

// Narrows [k0, k1] to the samples i whose coordinate c + i*d lies in
// [lo, hi] (k1 < k0 when there are none).
void keepWithin(int64_t c, int64_t d, int64_t lo, int64_t hi, int64_t& k0, int64_t& k1);
// Narrows [k0, k1] to the samples of a row (u + i*du, v + i*dv) that
// sampleBilinearInside may take from a width x height source.
void insideSpan(int64_t u, int64_t v, int64_t du, int64_t dv, int width, int height, int64_t& k0,
                int64_t& k1);
// The widest level this processor runs.
KernelLevel bestKernelLevel();
bool kernelLevelSupported(KernelLevel level);

// The reference implementations, usable by the vector versions for row tails.
namespace ref {
void copyOpaque(uint32_t* dst, const uint32_t* src, int n);
void compose(uint32_t* dst, const uint32_t* src, const uint8_t* weights, int n,
             const ComposeParams& p);
void sampleNearest(uint32_t* out, int n, const SourceView& src, int64_t u, int64_t v, int64_t du,
                   int64_t dv);
void sampleBilinear(uint32_t* out, int n, const SourceView& src, int64_t u, int64_t v,
                    int64_t du, int64_t dv);
void blendOver(uint32_t* dst, const uint32_t* src, int n, bool keepTargetAlpha);
void lookupBytes(uint8_t* out, const uint8_t* in, int n, const uint8_t* table);
// An InsideComposeFn made of a sampler and a compose kernel: pieces of the
// row sampled into a small buffer on the stack, each composed into dst.
void sampleThenCompose(SampleFn sample, ComposeFn compose, uint32_t* dst, int n,
                       const SourceView& src, int64_t u, int64_t v, int64_t du, int64_t dv,
                       const ComposeParams& p);
// A StretchComposeFn made of a stretch row kernel and a compose kernel.
void stretchThenCompose(StretchRowFn stretch, ComposeFn compose, uint32_t* dst, int n,
                        const SourceView& src, int64_t v, const int32_t* x0,
                        const int32_t* weights, int16_t* scratch, uint32_t* rowBuffer,
                        const ComposeParams& p);
void stretchTaps(int64_t u, int64_t du, int n, int width, int32_t* x0, int32_t* weights);
void bilinearStretchRow(uint32_t* out, int n, const SourceView& src, int64_t v, const int32_t* x0,
                        const int32_t* weights, int16_t* scratch);

// Where the bilinear sampler reads for one coordinate axis.
struct Tap {
    int i0, i1, f;
};
inline Tap bilinearTap(int64_t u, int size) {
    int64_t t = u - 32768;
    int64_t i = t >> 16;
    if (i < 0) return {0, size > 1 ? 1 : 0, 0};
    if (i >= size - 1) return {size - 1, size - 1, 0};
    return {static_cast<int>(i), static_cast<int>(i) + 1, static_cast<int>((t >> 9) & 127)};
}
} // namespace ref

namespace sse2 {
extern const Kernels table;
void sampleBilinear(uint32_t* out, int n, const SourceView& src, int64_t u, int64_t v,
                    int64_t du, int64_t dv);
void bilinearStretchRow(uint32_t* out, int n, const SourceView& src, int64_t v, const int32_t* x0,
                        const int32_t* weights, int16_t* scratch);
} // namespace sse2
namespace avx2 {
extern const Kernels table;
}

} // namespace qarn::draw
