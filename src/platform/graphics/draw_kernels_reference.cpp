// The plain reference kernels: the definition of every row operation's
// arithmetic, and the kernels used for row tails by the vector versions.
#include <algorithm>
#include <utility>

#include "platform/graphics/draw_kernels.h"

namespace qarn::draw {

namespace {

// Works on rows of 32-bit pixels one channel at a time: copying, blending, sampling a source at
// 16.16 fixed-point positions, and mapping bytes through a table. A sampler fills a row of colours
// and compose mixes that row into the target; two glue functions chain the stages through function
// pointers, so another kernel set can plug in its own. Separate helpers find which steps of a row
// stay inside the source, and the last functions pick the kernel table for a requested level.
inline uint32_t channel(uint32_t p, int shift) { return (p >> shift) & 0xFF; }

} // namespace

namespace ref {

void copyOpaque(uint32_t* dst, const uint32_t* src, int n) {
    for (int i = 0; i < n; ++i) dst[i] = src[i] | 0xFF000000u;
}

// Scales the source colour by the brightness, derives one effective alpha a from source alpha and
// weight, then applies the operation to B, G and R. Add and Sub leave the target's alpha as it is;
// only Alpha changes it. With s = 200, d = 100 and a = 128, Alpha gives div255(25600 + 12700) =
// 150.
void compose(uint32_t* dst, const uint32_t* src, const uint8_t* weights, int n,
             const ComposeParams& p) {
    const uint32_t bright[3] = {p.brightB, p.brightG, p.brightR};
    for (int i = 0; i < n; ++i) {
        uint32_t s = src[i], d = dst[i];
        uint32_t sc[3], dc[3];
        for (int c = 0; c < 3; ++c) {
            sc[c] = channel(s, 8 * c);
            if (p.bright) sc[c] = div255(sc[c] * bright[c]);
            dc[c] = channel(d, 8 * c);
        }
        uint32_t a = p.useSourceAlpha ? channel(s, 24) : 255;
        // A null weights pointer means one constant weight for the whole row.
        uint32_t w = weights ? weights[i] : p.weight;
        a = div255(a * w);
        uint32_t da = channel(d, 24);
        uint32_t out[4];
        switch (p.op) {
        case BlendOp::Alpha:
            for (int c = 0; c < 3; ++c) out[c] = div255(sc[c] * a + dc[c] * (255 - a));
            out[3] = div255(255 * a + da * (255 - a));
            break;
        case BlendOp::Add:
            for (int c = 0; c < 3; ++c) out[c] = std::min<uint32_t>(255, dc[c] + div255(sc[c] * a));
            out[3] = da;
            break;
        case BlendOp::Sub:
        default:
            for (int c = 0; c < 3; ++c) {
                uint32_t sub = div255(sc[c] * a);
                out[c] = dc[c] > sub ? dc[c] - sub : 0;
            }
            out[3] = da;
            break;
        }
        dst[i] = out[0] | (out[1] << 8) | (out[2] << 16) | (out[3] << 24);
    }
}

// The shift rounds towards minus infinity, so u = 98304 (1.5) reads column 1 and u = -1 gives -1,
// which clamps to 0. The clamp needs a source of at least 1 x 1, and pitch counts pixels, not
// bytes.
void sampleNearest(uint32_t* out, int n, const SourceView& src, int64_t u, int64_t v, int64_t du,
                   int64_t dv) {
    for (int i = 0; i < n; ++i, u += du, v += dv) {
        int64_t x = std::clamp<int64_t>(u >> 16, 0, src.width - 1);
        int64_t y = std::clamp<int64_t>(v >> 16, 0, src.height - 1);
        out[i] = src.pixels[y * src.pitch + x];
    }
}

void sampleBilinear(uint32_t* out, int n, const SourceView& src, int64_t u, int64_t v,
                    int64_t du, int64_t dv) {
    for (int i = 0; i < n; ++i, u += du, v += dv) {
        Tap tx = bilinearTap(u, src.width);
        Tap ty = bilinearTap(v, src.height);
        const uint32_t* r0 = src.pixels + static_cast<int64_t>(ty.i0) * src.pitch;
        const uint32_t* r1 = src.pixels + static_cast<int64_t>(ty.i1) * src.pitch;
        uint32_t p00 = r0[tx.i0], p01 = r0[tx.i1], p10 = r1[tx.i0], p11 = r1[tx.i1];
        uint32_t result = 0;
        for (int c = 0; c < 32; c += 8) {
            uint32_t top = channel(p00, c) * (128 - tx.f) + channel(p01, c) * tx.f;
            uint32_t bottom = channel(p10, c) * (128 - tx.f) + channel(p11, c) * tx.f;
            // Both weight pairs add up to 128, so the total weight is 16384 = 1 << 14 and 8192
            // rounds to nearest. Rounding happens once, here; the vector kernels depend on that to
            // get equal bytes with the passes in another order.
            uint32_t value = (top * (128 - ty.f) + bottom * ty.f + 8192) >> 14;
            result |= value << c;
        }
        out[i] = result;
    }
}

void stretchTaps(int64_t u, int64_t du, int n, int width, int32_t* x0, int32_t* weights) {
    for (int i = 0; i < n; ++i, u += du) {
        Tap t = bilinearTap(u, width);
        x0[i] = t.i0;
        // Packs the right column's weight above the left one's, the lane order a 16-bit
        // multiply-add needs: t.f = 32 stores 32 in the high half and 96 in the low half.
        weights[i] = (t.f << 16) | (128 - t.f);
    }
}

void bilinearStretchRow(uint32_t* out, int n, const SourceView& src, int64_t v, const int32_t* x0,
                        const int32_t* weights, int16_t*) {
    Tap ty = bilinearTap(v, src.height);
    const uint32_t* r0 = src.pixels + static_cast<int64_t>(ty.i0) * src.pitch;
    const uint32_t* r1 = src.pixels + static_cast<int64_t>(ty.i1) * src.pitch;
    for (int i = 0; i < n; ++i) {
        const int a = x0[i], b = std::min(a + 1, src.width - 1), fx = weights[i] >> 16;
        uint32_t result = 0;
        for (int c = 0; c < 32; c += 8) {
            uint32_t top = channel(r0[a], c) * (128 - fx) + channel(r0[b], c) * fx;
            uint32_t bottom = channel(r1[a], c) * (128 - fx) + channel(r1[b], c) * fx;
            result |= ((top * (128 - ty.f) + bottom * ty.f + 8192) >> 14) << c;
        }
        out[i] = result;
    }
}

void lookupBytes(uint8_t* out, const uint8_t* in, int n, const uint8_t* table) {
    for (int i = 0; i < n; ++i) out[i] = table[in[i]];
}

void blendOver(uint32_t* dst, const uint32_t* src, int n, bool keepTargetAlpha) {
    for (int i = 0; i < n; ++i) {
        uint32_t s = src[i], d = dst[i];
        uint32_t a = s >> 24;
        // Skipping is more than a shortcut: the shift by 8 divides by 256, so a target channel of
        // 200 under alpha 0 would otherwise drop to 51000 >> 8 = 199.
        if (a == 0) continue;
        uint32_t result = 0;
        for (int c = 0; c < 24; c += 8)
            result |= (((255 - a) * channel(d, c) + channel(s, c) * a) >> 8) << c;
        uint32_t da = d >> 24;
        uint32_t outA = keepTargetAlpha ? da : std::max(da, a);
        dst[i] = result | (outA << 24);
    }
}

// Samples into a small stack buffer and composes piece by piece, so a row of any length needs no
// allocation; n = 150 runs as 64, 64 and 22. Each piece starts at u + i * du in 64 bits, exactly
// where stepping pixel by pixel would arrive.
void sampleThenCompose(SampleFn sample, ComposeFn compose, uint32_t* dst, int n,
                       const SourceView& src, int64_t u, int64_t v, int64_t du, int64_t dv,
                       const ComposeParams& p) {
    constexpr int kPiece = 64;
    uint32_t buffer[kPiece];
    for (int i = 0; i < n; i += kPiece) {
        const int m = std::min(kPiece, n - i);
        sample(buffer, m, src, u + i * du, v + i * dv, du, dv);
        compose(dst + i, buffer, nullptr, m, p);
    }
}

// The caller provides rowBuffer, which must hold n pixels, since the whole row is stretched before
// any of it is composed.
void stretchThenCompose(StretchRowFn stretch, ComposeFn compose, uint32_t* dst, int n,
                        const SourceView& src, int64_t v, const int32_t* x0,
                        const int32_t* weights, int16_t* scratch, uint32_t* rowBuffer,
                        const ComposeParams& p) {
    stretch(rowBuffer, n, src, v, x0, weights, scratch);
    compose(dst, rowBuffer, nullptr, n, p);
}

} // namespace ref

namespace {
void stretchCompose(uint32_t* dst, int n, const SourceView& src, int64_t v, const int32_t* x0,
                    const int32_t* weights, int16_t* scratch, uint32_t* rowBuffer,
                    const ComposeParams& p) {
    ref::stretchThenCompose(ref::bilinearStretchRow, ref::compose, dst, n, src, v, x0, weights,
                            scratch, rowBuffer, p);
}

void insideCompose(uint32_t* dst, int n, const SourceView& src, int64_t u, int64_t v, int64_t du,
                   int64_t dv, const ComposeParams& p) {
    ref::sampleThenCompose(ref::sampleBilinear, ref::compose, dst, n, src, u, v, du, dv, p);
}

// The entries are matched to the fields of Kernels by position, so a field added or moved there
// must be added or moved here and in the other tables.
const Kernels referenceTable = {ref::copyOpaque,         ref::compose,
                                ref::sampleNearest,      ref::sampleBilinear,
                                ref::sampleBilinear,     ref::bilinearStretchRow,
                                ref::blendOver,          insideCompose,
                                stretchCompose,          ref::lookupBytes};

// C++ division truncates towards zero, so a quotient of mixed signs with a remainder goes one
// lower: -7 / 2 is -3 and becomes -4.
int64_t floorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
} // namespace

// Narrows k0..k1 to the steps i for which c + i * d lies in lo..hi, both ends included; k1 < k0
// means none. With c = 0, d = 20000 and 32768..98303, the range becomes 2..4 (40000 to 80000).
void keepWithin(int64_t c, int64_t d, int64_t lo, int64_t hi, int64_t& k0, int64_t& k1) {
    if (d == 0) {
        if (c < lo || c > hi) k1 = k0 - 1;
        return;
    }
    if (d < 0) { // the same walk mirrored: -c - i*d in [-hi, -lo]
        c = -c;
        d = -d;
        std::swap(lo, hi);
        lo = -lo;
        hi = -hi;
    }
    // The first valid step is a division rounded up, written as the negated floor of the negated
    // value.
    k0 = std::max(k0, -floorDiv(c - lo, d));
    k1 = std::min(k1, floorDiv(hi - c, d));
}

void insideSpan(int64_t u, int64_t v, int64_t du, int64_t dv, int width, int height, int64_t& k0,
                int64_t& k1) {
    if (width < 2 || height < 2) {
        k1 = k0 - 1;
        return;
    }
    // Keeps u from 0.5 to just under width - 0.5. The cast comes before the multiplication because
    // 39999 * 65536 no longer fits in 32 bits. The second call can only narrow the range further,
    // so the result holds for both axes.
    keepWithin(u, du, 32768, int64_t{width - 1} * 65536 + 32767, k0, k1);
    keepWithin(v, dv, 32768, int64_t{height - 1} * 65536 + 32767, k0, k1);
}

bool kernelLevelSupported(KernelLevel level) {
    switch (level) {
    case KernelLevel::Reference:
    case KernelLevel::Sse2: return true; // the x86-64 baseline
    case KernelLevel::Avx2: return __builtin_cpu_supports("avx2");
    }
    return false;
}

KernelLevel bestKernelLevel() {
    return kernelLevelSupported(KernelLevel::Avx2) ? KernelLevel::Avx2 : KernelLevel::Sse2;
}

const Kernels& kernels(KernelLevel level) {
    switch (level) {
    case KernelLevel::Reference: return referenceTable;
    case KernelLevel::Sse2: return sse2::table;
    case KernelLevel::Avx2:
        // Falls back to SSE2 on a CPU without AVX2, where running the AVX2 kernels would hit
        // illegal instructions.
        return kernelLevelSupported(KernelLevel::Avx2) ? avx2::table : sse2::table;
    }
    return referenceTable;
}

} // namespace qarn::draw
