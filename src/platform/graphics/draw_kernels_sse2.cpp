// SSE2 versions of the row kernels (the x86-64 baseline). Each one gives
// exactly the bytes of the reference kernel in draw_kernels_reference.cpp;
// row tails shorter than one vector go through the reference.
#include <emmintrin.h>

#include <algorithm>

#include "platform/graphics/draw_kernels.h"

namespace qarn::draw::sse2 {

namespace {

// (t + (t >> 8)) >> 8 with t = x + 128 equals (t * 257) >> 16 for every
// 16-bit t, which is one multiply.
inline __m128i div255(__m128i x) {
    // The callers pass at most 255 * 255 = 65025, so adding 128 does not wrap. The high multiply
    // must be the unsigned one, as t can exceed 32767. For x = 38300, t is 38428 and 38428 * 257
    // >> 16 is 150.
    return _mm_mulhi_epu16(_mm_add_epi16(x, _mm_set1_epi16(128)), _mm_set1_epi16(257));
}

// Takes two pixels widened to 16-bit lanes in the order B, G, R, A and copies lane 3 of each pixel
// into all four of its lanes, so that one multiply applies the alpha to each channel.
inline __m128i broadcastAlpha(__m128i x16) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(x16, 0xFF), 0xFF);
}

// Works on eight pixels per round with unaligned loads and stores, so rows may start at any pixel.
// With n = 19, two rounds write 16 pixels and the reference writes the last 3.
void copyOpaque(uint32_t* dst, const uint32_t* src, int n) {
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_or_si128(a, alpha));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 4), _mm_or_si128(b, alpha));
    }
    ref::copyOpaque(dst + i, src + i, n - i);
}

// Two pixels (16-bit lanes) of the compose arithmetic.
template <bool Bright, bool SourceAlpha, BlendOp Op>
inline __m128i composeHalf(__m128i s, __m128i d, __m128i w, __m128i bright) {
    const __m128i c255 = _mm_set1_epi16(255);
    if (Bright) s = div255(_mm_mullo_epi16(s, bright));
    // Without source alpha a = div255(255 * w), which is w itself.
    __m128i a = SourceAlpha ? div255(_mm_mullo_epi16(broadcastAlpha(s), w)) : w;
    if (Op == BlendOp::Alpha) {
        const __m128i alphaLane = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
        const __m128i colourLanes = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
        // Sets the source alpha lane to 255, so the one blend formula also yields the reference's
        // 255 * a + da * (255 - a). This has to come after a was taken from that lane.
        s = _mm_or_si128(_mm_and_si128(s, colourLanes), alphaLane);
        // The two weights add up to 255, so the sum stays within 65025 and the low 16 bits of each
        // product are exact.
        __m128i t = _mm_add_epi16(_mm_mullo_epi16(s, a),
                                  _mm_mullo_epi16(d, _mm_sub_epi16(c255, a)));
        return div255(t);
    }
    // Add and Sub: the scaled source with a zero alpha lane.
    const __m128i colourLanes = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    // The caller adds or subtracts this from the target with byte saturation; a zero alpha lane is
    // what leaves the target's alpha unchanged there.
    return _mm_and_si128(div255(_mm_mullo_epi16(s, a)), colourLanes);
}

// The flags are template arguments, so the tests on them inside the loop are settled at compile
// time. Weights must be true only when weights is not null, because the loop then reads from it.
template <bool Bright, bool SourceAlpha, bool Weights, BlendOp Op>
void composeT(uint32_t* dst, const uint32_t* src, const uint8_t* weights, int n,
              const ComposeParams& p) {
    const __m128i zero = _mm_setzero_si128();
    // The alpha lanes get 255, which div255 turns back into the same value: brightness must not
    // alter the source alpha that composeHalf reads afterwards.
    const __m128i bright = _mm_set_epi16(255, p.brightR, p.brightG, p.brightB, 255, p.brightR,
                                         p.brightG, p.brightB);
    const __m128i constWeight = _mm_set1_epi16(p.weight);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        __m128i wlo = constWeight, whi = constWeight;
        if (Weights) {
            uint32_t w4;
            // Reads exactly four weight bytes at any alignment. The two unpacks repeat each byte
            // four times, and widening then gives wlo the weights of pixels 0 and 1 and whi those
            // of pixels 2 and 3, one per channel lane.
            __builtin_memcpy(&w4, weights + i, 4);
            __m128i w = _mm_cvtsi32_si128(static_cast<int>(w4));
            w = _mm_unpacklo_epi8(w, w);
            w = _mm_unpacklo_epi16(w, w);
            wlo = _mm_unpacklo_epi8(w, zero);
            whi = _mm_unpackhi_epi8(w, zero);
        }
        __m128i dlo = _mm_unpacklo_epi8(d, zero), dhi = _mm_unpackhi_epi8(d, zero);
        __m128i lo = composeHalf<Bright, SourceAlpha, Op>(_mm_unpacklo_epi8(s, zero), dlo, wlo,
                                                          bright);
        __m128i hi = composeHalf<Bright, SourceAlpha, Op>(_mm_unpackhi_epi8(s, zero), dhi, whi,
                                                          bright);
        __m128i out = _mm_packus_epi16(lo, hi);
        // Byte saturation stands in for the reference's limits: 200 + 100 stops at 255, and 50 -
        // 100 stops at 0.
        if (Op == BlendOp::Add) out = _mm_adds_epu8(d, out);
        if (Op == BlendOp::Sub) out = _mm_subs_epu8(d, out);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), out);
    }
    // The null test matters: adding i to a null pointer would no longer look null to the
    // reference, which would then read weights through it.
    ref::compose(dst + i, src + i, weights ? weights + i : nullptr, n - i, p);
}

template <bool Bright, bool SourceAlpha, bool Weights>
void composeOp(uint32_t* dst, const uint32_t* src, const uint8_t* weights, int n,
               const ComposeParams& p) {
    switch (p.op) {
    case BlendOp::Alpha: return composeT<Bright, SourceAlpha, Weights, BlendOp::Alpha>(dst, src, weights, n, p);
    case BlendOp::Add: return composeT<Bright, SourceAlpha, Weights, BlendOp::Add>(dst, src, weights, n, p);
    case BlendOp::Sub: return composeT<Bright, SourceAlpha, Weights, BlendOp::Sub>(dst, src, weights, n, p);
    }
}

void compose(uint32_t* dst, const uint32_t* src, const uint8_t* weights, int n,
             const ComposeParams& p) {
    // Turns three run-time choices into a number that selects a template instance: source alpha
    // with per-pixel weights but no brightness is 2 | 1 = 3. The default case is 7, all three on.
    int key = (p.bright ? 4 : 0) | (p.useSourceAlpha ? 2 : 0) | (weights ? 1 : 0);
    switch (key) {
    case 0: return composeOp<false, false, false>(dst, src, weights, n, p);
    case 1: return composeOp<false, false, true>(dst, src, weights, n, p);
    case 2: return composeOp<false, true, false>(dst, src, weights, n, p);
    case 3: return composeOp<false, true, true>(dst, src, weights, n, p);
    case 4: return composeOp<true, false, false>(dst, src, weights, n, p);
    case 5: return composeOp<true, false, true>(dst, src, weights, n, p);
    case 6: return composeOp<true, true, false>(dst, src, weights, n, p);
    default: return composeOp<true, true, true>(dst, src, weights, n, p);
    }
}

void blendOver(uint32_t* dst, const uint32_t* src, int n, bool keepTargetAlpha) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i c255 = _mm_set1_epi16(255);
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        __m128i slo = _mm_unpacklo_epi8(s, zero), shi = _mm_unpackhi_epi8(s, zero);
        __m128i dlo = _mm_unpacklo_epi8(d, zero), dhi = _mm_unpackhi_epi8(d, zero);
        __m128i alo = broadcastAlpha(slo), ahi = broadcastAlpha(shi);
        // The sum is at most 255 * 255 and so fits an unsigned 16-bit lane. The logical shift
        // divides by 256, not 255, just as the reference does; div255 here would give different
        // bytes.
        __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(c255, alo), dlo),
                                                  _mm_mullo_epi16(slo, alo)), 8);
        __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(c255, ahi), dhi),
                                                  _mm_mullo_epi16(shi, ahi)), 8);
        __m128i colour = _mm_andnot_si128(alphaMask, _mm_packus_epi16(lo, hi));
        // The byte maximum is taken over all four channels, but the mask keeps only the alpha
        // result.
        __m128i alpha = keepTargetAlpha ? _mm_and_si128(d, alphaMask)
                                        : _mm_and_si128(_mm_max_epu8(d, s), alphaMask);
        __m128i blended = _mm_or_si128(colour, alpha);
        // Stands in for the reference's skip: pixels with source alpha 0 get an all-ones mask and
        // take the old target value, without the slight darkening that the shift by 8 would cause.
        __m128i transparent = _mm_cmpeq_epi32(_mm_and_si128(s, alphaMask), zero);
        __m128i out = _mm_or_si128(_mm_and_si128(transparent, d), _mm_andnot_si128(transparent, blended));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), out);
    }
    ref::blendOver(dst + i, src + i, n - i, keepTargetAlpha);
}

// One bilinear sample as four 32-bit channel values.
inline __m128i bilinearOne(uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11, int fx,
                           int fy) {
    const __m128i zero = _mm_setzero_si128();
    __m128i top = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(p00)),
                                    _mm_cvtsi32_si128(static_cast<int>(p01)));
    __m128i bottom = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(p10)),
                                       _mm_cvtsi32_si128(static_cast<int>(p11)));
    __m128i both = _mm_unpacklo_epi64(top, bottom);
    __m128i wx = _mm_set1_epi32((fx << 16) | (128 - fx));
    __m128i wy = _mm_set1_epi32((fy << 16) | (128 - fy));
    // Multiply-add joins each channel's left and right values: 100 and 200 with fx = 32 give 100 *
    // 96 + 200 * 32 = 16000, which is 125 times 128.
    __m128i t = _mm_madd_epi16(_mm_unpacklo_epi8(both, zero), wx);
    __m128i b = _mm_madd_epi16(_mm_unpackhi_epi8(both, zero), wx);
    // A horizontal sum is at most 255 * 128 = 32640, below the signed 16-bit limit, so this pack
    // loses nothing. Finer weights that add up to 256 would saturate here.
    __m128i tb = _mm_packs_epi32(t, b);
    __m128i paired = _mm_unpacklo_epi16(tb, _mm_unpackhi_epi64(tb, tb));
    __m128i r = _mm_madd_epi16(paired, wy);
    return _mm_srai_epi32(_mm_add_epi32(r, _mm_set1_epi32(8192)), 14);
}

inline __m128i bilinearAt(const SourceView& src, int64_t u, int64_t v) {
    ref::Tap tx = ref::bilinearTap(u, src.width);
    ref::Tap ty = ref::bilinearTap(v, src.height);
    const uint32_t* r0 = src.pixels + static_cast<int64_t>(ty.i0) * src.pitch;
    const uint32_t* r1 = src.pixels + static_cast<int64_t>(ty.i1) * src.pitch;
    return bilinearOne(r0[tx.i0], r0[tx.i1], r1[tx.i0], r1[tx.i1], tx.f, ty.f);
}

} // namespace

namespace {

// Four samples as packed pixels.
inline __m128i packFour(__m128i a, __m128i b, __m128i c, __m128i d) {
    // The samples must already lie in 0..255. Their order is kept, so a ends up in the lowest
    // pixel, which is stored first.
    return _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d));
}

// Finds the taps of each pixel separately, so it handles any step in u and v. After the loop u and
// v already point at pixel i, where the reference takes over.
void bilinearGeneral(uint32_t* out, int n, const SourceView& src, int64_t u, int64_t v,
                     int64_t du, int64_t dv) {
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        __m128i a = bilinearAt(src, u, v);
        __m128i b = bilinearAt(src, u + du, v + dv);
        __m128i c = bilinearAt(src, u + 2 * du, v + 2 * dv);
        __m128i d = bilinearAt(src, u + 3 * du, v + 3 * dv);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), packFour(a, b, c, d));
        u += 4 * du;
        v += 4 * dv;
    }
    ref::sampleBilinear(out + i, n - i, src, u, v, du, dv);
}

} // namespace

// A row at one source height is cut into chunks that each read a narrow band
// of columns; such a chunk is a small stretch (taps, then the stretch row over
// just those columns), and the results equal the general sampler's.
void sampleBilinear(uint32_t* out, int n, const SourceView& src, int64_t u, int64_t v,
                    int64_t du, int64_t dv) {
    if (dv != 0) return bilinearGeneral(out, n, src, u, v, du, dv);
    constexpr int kChunk = 64, kSpan = 256;
    // One column more than kSpan, because the stretch row appends a copy of its last column.
    alignas(16) int16_t scratch[(kSpan + 1) * 4];
    int32_t x0[kChunk], weights[kChunk];
    for (int i = 0; i < n; i += kChunk) {
        const int m = std::min(kChunk, n - i);
        const int64_t first = u + i * du, last = u + (i + m - 1) * du;
        // Positions change evenly along the row, so the first and last pixel bound the columns a
        // chunk reads. The minimum and maximum cover a negative du, where the last pixel is the
        // leftmost.
        const ref::Tap a = ref::bilinearTap(first, src.width), b = ref::bilinearTap(last, src.width);
        const int lo = std::min(a.i0, b.i0), hi = std::max(a.i1, b.i1);
        // Such a band would overrun scratch. A step of 4 columns spans about 63 * 4 + 2 = 254
        // columns and fits; a step of 5 spans about 317 and is sampled pixel by pixel.
        if (hi - lo + 1 > kSpan) {
            bilinearGeneral(out + i, m, src, first, v, du, 0);
            continue;
        }
        // The taps are computed against the full width, so clamping happens at the real edges of
        // the source. Only afterwards are the columns rebased to the band, whose pixel pointer
        // starts at lo.
        ref::stretchTaps(first, du, m, src.width, x0, weights);
        for (int k = 0; k < m; ++k) x0[k] -= lo;
        const SourceView band = {src.pixels + lo, hi - lo + 1, src.height, src.pitch};
        bilinearStretchRow(out + i, m, band, v, x0, weights, scratch);
    }
}

// Blends the two rows first and the columns second, the reverse of the reference. The bytes still
// agree, since both form the same exact sum and round once at the end. scratch must hold 4 *
// (src.width + 1) values, and the vertical pass costs the full source width even for a small n.
void bilinearStretchRow(uint32_t* out, int n, const SourceView& src, int64_t v, const int32_t* x0,
                        const int32_t* weights, int16_t* scratch) {
    const ref::Tap ty = ref::bilinearTap(v, src.height);
    const uint32_t* r0 = src.pixels + static_cast<int64_t>(ty.i0) * src.pitch;
    const uint32_t* r1 = src.pixels + static_cast<int64_t>(ty.i1) * src.pitch;
    const __m128i zero = _mm_setzero_si128();
    const __m128i w0 = _mm_set1_epi16(static_cast<int16_t>(128 - ty.f));
    const __m128i w1 = _mm_set1_epi16(static_cast<int16_t>(ty.f));
    // Vertical pass: every column of the source row pair, plus a copy of the
    // last column so that each sample reads its two columns in one load.
    int k = 0;
    for (; k + 2 <= src.width; k += 2) {
        __m128i p0 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r0 + k)), zero);
        __m128i p1 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r1 + k)), zero);
        // Each value is at most 255 * 128 = 32640. It has to stay below 32768 because the
        // horizontal multiply-add reads the lanes as signed.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(scratch + 4 * k),
                         _mm_add_epi16(_mm_mullo_epi16(p0, w0), _mm_mullo_epi16(p1, w1)));
    }
    // An odd last column is loaded as four bytes; the eight-byte load above would read past the
    // end of the row.
    for (; k < src.width; ++k) {
        __m128i p0 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(r0[k])), zero);
        __m128i p1 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(r1[k])), zero);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(scratch + 4 * k),
                         _mm_add_epi16(_mm_mullo_epi16(p0, w0), _mm_mullo_epi16(p1, w1)));
    }
    for (int c = 0; c < 4; ++c) scratch[4 * src.width + c] = scratch[4 * (src.width - 1) + c];
    // Horizontal pass: columns x0 and x0 + 1 (the weight of x0 + 1 is 0
    // wherever the sampler clamps, so the copied column never counts).
    const __m128i round = _mm_set1_epi32(8192);
    auto sample = [&](int i) {
        // Eight 16-bit values are two neighbouring columns. Interleaving them puts left and right
        // side by side for each channel, matching the low and high halves of weights[i].
        __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(scratch + 4 * x0[i]));
        __m128i paired = _mm_unpacklo_epi16(c, _mm_srli_si128(c, 8));
        __m128i r = _mm_madd_epi16(paired, _mm_set1_epi32(weights[i]));
        return _mm_srai_epi32(_mm_add_epi32(r, round), 14);
    };
    int i = 0;
    for (; i + 4 <= n; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         packFour(sample(i), sample(i + 1), sample(i + 2), sample(i + 3)));
    // The tail stays in this function, as the vertical pass has already prepared its columns in
    // scratch.
    for (; i < n; ++i) {
        __m128i s0 = sample(i);
        out[i] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(s0, s0), s0)));
    }
}

namespace {
void stretchCompose(uint32_t* dst, int n, const SourceView& src, int64_t v, const int32_t* x0,
                    const int32_t* weights, int16_t* scratch, uint32_t* rowBuffer,
                    const ComposeParams& p) {
    ref::stretchThenCompose(bilinearStretchRow, compose, dst, n, src, v, x0, weights, scratch,
                            rowBuffer, p);
}

// The pieces from sampleThenCompose are 64 pixels long, the same as kChunk, so each one is a
// single chunk in sampleBilinear.
void insideCompose(uint32_t* dst, int n, const SourceView& src, int64_t u, int64_t v, int64_t du,
                   int64_t dv, const ComposeParams& p) {
    ref::sampleThenCompose(sampleBilinear, compose, dst, n, src, u, v, du, dv, p);
}
} // namespace

const Kernels table = {copyOpaque,     compose,            ref::sampleNearest, sampleBilinear,
                       sampleBilinear, bilinearStretchRow, blendOver,          insideCompose,
                       stretchCompose, ref::lookupBytes}; // byte shuffles need SSSE3

} // namespace qarn::draw::sse2
