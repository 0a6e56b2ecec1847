// AVX2 versions of the row kernels, chosen at run time on processors that
// have AVX2 (see kernels() in draw_kernels_reference.cpp), with the same
// arithmetic as the reference. The bilinear sampler works out eight sample
// addresses and weights at once and reads the pixels as left/right pairs
// (gathers are slower than plain loads on the machines we measured); the
// nearest sampler is the reference one.
#include <immintrin.h>

#include "platform/draw_kernels.h"

// Row kernels that copy, blend and resample 32-bit pixels several at a time, exported through one
// function table at the end. Blending widens the 8-bit channels to 16 bits, does the arithmetic
// there and packs back with saturation. Unpacking and packing both work within 128-bit lanes, so
// pixel order survives the round trip, while the samplers need a final permute. Vector loops take
// whole blocks and hand the remaining pixels to the ref:: kernels, so both must compute the same
// values. The target attribute enables AVX2 function by function, so the table may be called only
// on a processor that has it.
#define QARN_AVX2 __attribute__((target("avx2")))

namespace qarn::draw::avx2 {

namespace {

// div255 as one multiply: (t * 257) >> 16 with t = x + 128.
QARN_AVX2 inline __m256i div255(__m256i x) {
    // Rounds x / 255 to nearest for x up to 255 * 255: adding 128 gives at most 65153, which still
    // fits an unsigned 16-bit lane. For x = 32640 (255 * 128), 32768 * 257 >> 16 gives 128. The
    // multiply has to be the unsigned one, as sums above 32767 would count as negative in the
    // signed form.
    return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

// Takes pixels widened to four 16-bit words and copies word 3, the alpha, over all four. The
// selector 0xFF picks word 3 for each position; one shuffle handles the low pixel of a lane and
// the other the high pixel.
QARN_AVX2 inline __m256i broadcastAlpha(__m256i x16) {
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(x16, 0xFF), 0xFF);
}

// Copies pixels with alpha forced to 255 by OR-ing the top byte, leaving the colour bits as they
// are. Loads and stores are unaligned, so rows may start at any pixel.
QARN_AVX2 void copyOpaque(uint32_t* dst, const uint32_t* src, int n) {
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i + 8));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_or_si256(a, alpha));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i + 8), _mm256_or_si256(b, alpha));
    }
    // Zero to 15 pixels are left here; the count is 0 when n is a multiple of 16.
    ref::copyOpaque(dst + i, src + i, n - i);
}

// Blends four pixels held as 16-bit channels. The template flags are constants, so the untaken
// branches vanish from the inner loop. For Alpha the result is the finished pixel; for Add and Sub
// it is only the scaled source, which composeT then adds to or subtracts from the target.
template <bool Bright, bool SourceAlpha, BlendOp Op>
QARN_AVX2 inline __m256i composeHalf(__m256i s, __m256i d, __m256i w, __m256i bright) {
    const __m256i c255 = _mm256_set1_epi16(255);
    const __m256i colourLanes = _mm256_set_epi16(0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1, 0,
                                                 -1, -1, -1);
    // The alpha word of bright is 255, and div255(a * 255) gives a back, so brightness changes the
    // colours but not the source alpha read on the next line.
    if (Bright) s = div255(_mm256_mullo_epi16(s, bright));
    __m256i a = SourceAlpha ? broadcastAlpha(s) : c255;
    // The effective alpha is source alpha times weight over 255, so a weight of 0 drops the pixel
    // and 255 leaves its alpha unchanged.
    a = div255(_mm256_mullo_epi16(a, w));
    if (Op == BlendOp::Alpha) {
        const __m256i alphaLane = _mm256_set_epi16(255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255,
                                                   0, 0, 0);
        // With the source's alpha word set to 255, the colour formula also yields the resulting
        // coverage, a + d * (255 - a) / 255, in the alpha lane. The source's own alpha is already
        // contained in a and must not be applied to that lane twice.
        s = _mm256_or_si256(_mm256_and_si256(s, colourLanes), alphaLane);
        // The two factors add up to 255, so the sum is at most 65025 and cannot overflow 16 bits.
        // With s = 200, d = 100 and a = 128 it is 25600 + 12700 = 38300, which div255 turns into
        // 150.
        __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(s, a),
                                     _mm256_mullo_epi16(d, _mm256_sub_epi16(c255, a)));
        return div255(t);
    }
    // Clearing the alpha lane makes the later saturating add or subtract leave the target's alpha
    // untouched.
    return _mm256_and_si256(div255(_mm256_mullo_epi16(s, a)), colourLanes);
}

// Runs composeHalf over eight pixels per turn. Weights must be true exactly when the weights
// pointer is not null; the vector loop then uses the per-pixel bytes in place of p.weight.
template <bool Bright, bool SourceAlpha, bool Weights, BlendOp Op>
QARN_AVX2 void composeT(uint32_t* dst, const uint32_t* src, const uint8_t* weights, int n,
                        const ComposeParams& p) {
    const __m256i zero = _mm256_setzero_si256();
    // The set intrinsic lists the highest word first, so 255, R, G, B puts blue in word 0 and
    // alpha in word 3, matching the unpacked pixels.
    const __m256i bright = _mm256_set_epi16(255, p.brightR, p.brightG, p.brightB, 255, p.brightR,
                                            p.brightG, p.brightB, 255, p.brightR, p.brightG,
                                            p.brightB, 255, p.brightR, p.brightG, p.brightB);
    const __m256i constWeight = _mm256_set1_epi16(p.weight);
    // Spreads each of 8 weight bytes over the four bytes of its pixel.
    const __m256i spread = _mm256_set_epi8(7, 7, 7, 7, 6, 6, 6, 6, 5, 5, 5, 5, 4, 4, 4, 4, 3, 3,
                                           3, 3, 2, 2, 2, 2, 1, 1, 1, 1, 0, 0, 0, 0);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        __m256i wlo = constWeight, whi = constWeight;
        if (Weights) {
            long long w8;
            // Copies exactly eight bytes, so nothing past the weights of this block is read and no
            // alignment is needed.
            __builtin_memcpy(&w8, weights + i, 8);
            // Both 128-bit lanes hold the 8 bytes; lane k takes pixels 4k..4k+3.
            __m256i w = _mm256_set1_epi64x(w8);
            w = _mm256_shuffle_epi8(w, spread);
            // Weights are unpacked in the same way as the pixels: wlo covers pixels 0, 1, 4, 5 and
            // whi covers 2, 3, 6, 7. Any other split would pair weights with the wrong pixels.
            wlo = _mm256_unpacklo_epi8(w, zero);
            whi = _mm256_unpackhi_epi8(w, zero);
        }
        __m256i dlo = _mm256_unpacklo_epi8(d, zero), dhi = _mm256_unpackhi_epi8(d, zero);
        __m256i lo = composeHalf<Bright, SourceAlpha, Op>(_mm256_unpacklo_epi8(s, zero), dlo, wlo,
                                                          bright);
        __m256i hi = composeHalf<Bright, SourceAlpha, Op>(_mm256_unpackhi_epi8(s, zero), dhi, whi,
                                                          bright);
        __m256i out = _mm256_packus_epi16(lo, hi);
        // Add and Sub clamp at 255 and 0 for each byte instead of wrapping: 200 + 100 gives 255.
        if (Op == BlendOp::Add) out = _mm256_adds_epu8(d, out);
        if (Op == BlendOp::Sub) out = _mm256_subs_epu8(d, out);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), out);
    }
    // A null weights pointer is passed on as null, not as null plus an offset, so the remaining
    // pixels still take the constant weight.
    ref::compose(dst + i, src + i, weights ? weights + i : nullptr, n - i, p);
}

// Turns the run-time blend operation into a template argument, so the choice is made once per row
// rather than per pixel. An operation without a case leaves dst unchanged.
template <bool Bright, bool SourceAlpha, bool Weights>
QARN_AVX2 void composeOp(uint32_t* dst, const uint32_t* src, const uint8_t* weights, int n,
                         const ComposeParams& p) {
    switch (p.op) {
    case BlendOp::Alpha: return composeT<Bright, SourceAlpha, Weights, BlendOp::Alpha>(dst, src, weights, n, p);
    case BlendOp::Add: return composeT<Bright, SourceAlpha, Weights, BlendOp::Add>(dst, src, weights, n, p);
    case BlendOp::Sub: return composeT<Bright, SourceAlpha, Weights, BlendOp::Sub>(dst, src, weights, n, p);
    }
}

QARN_AVX2 void compose(uint32_t* dst, const uint32_t* src, const uint8_t* weights, int n,
                       const ComposeParams& p) {
    // Packs the three run-time switches into a number from 0 to 7 that selects the matching
    // instantiation. Brightness with weights but no source alpha gives 4 + 1 = 5; the default case
    // is 7, all three set.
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

// Blends source over target by source alpha, dividing by 256 with a shift where compose divides by
// 255. An opaque source channel of 200 therefore becomes 200 * 255 >> 8 = 199. The target's alpha
// is either kept or raised to the larger of the two alphas.
QARN_AVX2 void blendOver(uint32_t* dst, const uint32_t* src, int n, bool keepTargetAlpha) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i c255 = _mm256_set1_epi16(255);
    const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        __m256i slo = _mm256_unpacklo_epi8(s, zero), shi = _mm256_unpackhi_epi8(s, zero);
        __m256i dlo = _mm256_unpacklo_epi8(d, zero), dhi = _mm256_unpackhi_epi8(d, zero);
        __m256i alo = broadcastAlpha(slo), ahi = broadcastAlpha(shi);
        __m256i lo = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(c255, alo), dlo),
                             _mm256_mullo_epi16(slo, alo)), 8);
        __m256i hi = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(c255, ahi), dhi),
                             _mm256_mullo_epi16(shi, ahi)), 8);
        __m256i colour = _mm256_andnot_si256(alphaMask, _mm256_packus_epi16(lo, hi));
        __m256i alpha = keepTargetAlpha ? _mm256_and_si256(d, alphaMask)
                                        : _mm256_and_si256(_mm256_max_epu8(d, s), alphaMask);
        __m256i blended = _mm256_or_si256(colour, alpha);
        // Pixels with source alpha 0 must keep the target bit for bit. The shift would otherwise
        // darken them: a target channel of 200 would drop to 199 on every such blend.
        __m256i transparent = _mm256_cmpeq_epi32(_mm256_and_si256(s, alphaMask), zero);
        __m256i out = _mm256_blendv_epi8(blended, d, transparent);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), out);
    }
    ref::blendOver(dst + i, src + i, n - i, keepTargetAlpha);
}

// Taps of one axis for eight coordinates, clamped at the edges as
// ref::bilinearTap does; w is the word (f << 16) | (128 - f). With
// `pairLoad`, a right-edge tap {size-1, size-1, 0} is given as the equal
// {size-2, size-1, 128}, so that columns i0 and i0 + 1 can always be read
// together (size >= 2).
QARN_AVX2 inline void taps(__m256i c, int size, bool pairLoad, __m256i& i0, __m256i& i1,
                           __m256i& w) {
    const __m256i zero = _mm256_setzero_si256();
    // Coordinates are 16.16 fixed point and pixel centres lie at halves, so half a pixel is taken
    // off first. A coordinate of 2.25 (147456) becomes 1.75: i is 1 and the 7-bit fraction f is
    // 96, giving weights 32 and 96 out of 128.
    const __m256i t = _mm256_sub_epi32(c, _mm256_set1_epi32(32768));
    __m256i i = _mm256_srai_epi32(t, 16);
    __m256i f = _mm256_and_si256(_mm256_srai_epi32(t, 9), _mm256_set1_epi32(127));
    const __m256i low = _mm256_cmpgt_epi32(zero, i);
    const __m256i high = _mm256_cmpgt_epi32(i, _mm256_set1_epi32(size - 2));
    const __m256i last = _mm256_set1_epi32(size - 1);
    // Left of the first centre the index becomes 0, and beyond either edge the fraction becomes 0,
    // so the edge pixel is repeated instead of blended.
    i = _mm256_andnot_si256(low, i);
    f = _mm256_andnot_si256(_mm256_or_si256(low, high), f);
    if (pairLoad) {
        i = _mm256_blendv_epi8(i, _mm256_set1_epi32(size - 2), high);
        f = _mm256_blendv_epi8(f, _mm256_set1_epi32(128), high);
    } else {
        i = _mm256_blendv_epi8(i, last, high);
    }
    i0 = i;
    i1 = _mm256_min_epi32(_mm256_add_epi32(i, _mm256_set1_epi32(1)), last);
    w = _mm256_or_si256(_mm256_slli_epi32(f, 16), _mm256_sub_epi32(_mm256_set1_epi32(128), f));
}

// The pixel pairs at[j] .. at[j + 3] (each a left and a right pixel) with
// the bytes of each pair's two pixels side by side: lane 0 holds pairs j and
// j + 1, lane 1 pairs j + 2 and j + 3.
QARN_AVX2 inline __m256i loadFourPairs(const uint32_t* base, const int32_t* at, int j) {
    auto two = [](const uint32_t* a, const uint32_t* b) {
        __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(a));
        return _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(v), reinterpret_cast<const double*>(b)));
    };
    const __m256i v = _mm256_inserti128_si256(
        _mm256_castsi128_si256(two(base + at[j], base + at[j + 1])),
        two(base + at[j + 2], base + at[j + 3]), 1);
    const __m256i interleave = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15,
                                                0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
    return _mm256_shuffle_epi8(v, interleave);
}

// One sample per lane from its top and bottom pixel pairs (16-bit channels,
// left and right tap side by side) and its weight words.
QARN_AVX2 inline __m256i bilinearPart(__m256i top, __m256i bottom, __m256i wx, __m256i wy) {
    // The low weight word, 128 - f, multiplies the left pixel and the high word, f, the right one.
    // Each sum is at most 255 * 128 = 32640, so the signed pack to 16 bits loses nothing.
    const __m256i tb = _mm256_packs_epi32(_mm256_madd_epi16(top, wx), _mm256_madd_epi16(bottom, wx));
    const __m256i paired = _mm256_unpacklo_epi16(tb, _mm256_srli_si256(tb, 8));
    // Both passes together scale by 128 * 128 = 16384, hence the shift by 14, with 8192 added to
    // round. Rows blended to 19200 and 0 at equal vertical weights give 19200 * 64 = 1228800,
    // which ends as 75.
    return _mm256_srai_epi32(
        _mm256_add_epi32(_mm256_madd_epi16(paired, wy), _mm256_set1_epi32(8192)), 14);
}

// Samples j .. j + 3 of eight whose pair offsets are in top and bottom and
// whose weight words are in wx and wy; as 16-bit channels, lane 0 holding
// samples j, j + 1 and lane 1 samples j + 2, j + 3.
QARN_AVX2 inline __m256i bilinearFour(const uint32_t* base, const int32_t* top,
                                      const int32_t* bottom, __m256i wx, __m256i wy, int j) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i t = loadFourPairs(base, top, j), b = loadFourPairs(base, bottom, j);
    // Unpacking the low halves yields samples j and j + 2, the high halves j + 1 and j + 3. The
    // weight words are permuted to the same pattern, and the final pack restores the order.
    const __m256i first = _mm256_setr_epi32(j, j, j, j, j + 2, j + 2, j + 2, j + 2);
    const __m256i second = _mm256_add_epi32(first, _mm256_set1_epi32(1));
    const __m256i r0 = bilinearPart(_mm256_unpacklo_epi8(t, zero), _mm256_unpacklo_epi8(b, zero),
                                    _mm256_permutevar8x32_epi32(wx, first),
                                    _mm256_permutevar8x32_epi32(wy, first));
    const __m256i r1 = bilinearPart(_mm256_unpackhi_epi8(t, zero), _mm256_unpackhi_epi8(b, zero),
                                    _mm256_permutevar8x32_epi32(wx, second),
                                    _mm256_permutevar8x32_epi32(wy, second));
    return _mm256_packs_epi32(r0, r1);
}

// Samples along a line in source space, stepping u and v per output pixel. Rows of fewer than 8
// samples, rows with constant v, sources one pixel wide and coordinates too large for 32-bit lanes
// go to the SSE2 sampler.
QARN_AVX2 void sampleBilinear(uint32_t* out, int n, const SourceView& src, int64_t u, int64_t v,
                              int64_t du, int64_t dv) {
    // 32-bit lanes hold every coordinate of the row when both ends fit.
    const int64_t limit = int64_t{1} << 30;
    // The limit is 16384 pixels in 16.16 form. Coordinates change linearly, so checking both ends
    // covers the whole row. As n is at least 8 by then, the 8 * du and 8 * dv steps fit in 32 bits
    // too.
    auto fits = [&](int64_t c) { return c > -limit && c < limit; };
    if (n < 8 || dv == 0 || src.width < 2 || !fits(u) || !fits(v) || !fits(u + n * du) ||
        !fits(v + n * dv))
        return sse2::sampleBilinear(out, n, src, u, v, du, dv);
    const __m256i step = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i uu = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(u)),
                                  _mm256_mullo_epi32(step, _mm256_set1_epi32(static_cast<int>(du))));
    __m256i vv = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(v)),
                                  _mm256_mullo_epi32(step, _mm256_set1_epi32(static_cast<int>(dv))));
    const __m256i du8 = _mm256_set1_epi32(static_cast<int>(8 * du));
    const __m256i dv8 = _mm256_set1_epi32(static_cast<int>(8 * dv));
    const __m256i pitch = _mm256_set1_epi32(src.pitch);
    alignas(32) int32_t top[8], bottom[8];
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        // Addresses and weights of eight samples, then the pixel pairs.
        __m256i x0, x1, wx, y0, y1, wy;
        taps(uu, src.width, true, x0, x1, wx);
        taps(vv, src.height, false, y0, y1, wy);
        // Offsets count pixels, as does the pitch. Only x0 enters them, since each load brings the
        // column to its right along.
        _mm256_store_si256(reinterpret_cast<__m256i*>(top),
                           _mm256_add_epi32(_mm256_mullo_epi32(y0, pitch), x0));
        _mm256_store_si256(reinterpret_cast<__m256i*>(bottom),
                           _mm256_add_epi32(_mm256_mullo_epi32(y1, pitch), x0));
        // Samples 0 1 | 2 3 and 4 5 | 6 7, packed to 0 1 4 5 | 2 3 6 7.
        const __m256i packed = _mm256_packus_epi16(bilinearFour(src.pixels, top, bottom, wx, wy, 0),
                                                   bilinearFour(src.pixels, top, bottom, wx, wy, 4));
        // Swaps the two middle 64-bit quarters, turning 0 1 4 5 2 3 6 7 into 0 to 7.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            _mm256_permute4x64_epi64(packed, _MM_SHUFFLE(3, 1, 2, 0)));
        uu = _mm256_add_epi32(uu, du8);
        vv = _mm256_add_epi32(vv, dv8);
    }
    // The remainder restarts from u + i * du in 64 bits, exactly where the integer lanes stopped,
    // so no seam appears.
    ref::sampleBilinear(out + i, n - i, src, u + i * du, v + i * dv, du, dv);
}

// Two stretch samples: sample i in the low lane, i + 1 in the high one.
QARN_AVX2 inline __m256i stretchTwo(const int16_t* scratch, const int32_t* x0,
                                    const int32_t* weights, int i) {
    // Reads eight 16-bit values, column x0[i] and the one after it, so scratch needs a valid
    // column beyond the largest x0.
    __m256i c = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(scratch + 4 * x0[i]))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(scratch + 4 * x0[i + 1])), 1);
    __m256i paired = _mm256_unpacklo_epi16(c, _mm256_srli_si256(c, 8));
    __m256i w = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_set1_epi32(weights[i])),
                                        _mm_set1_epi32(weights[i + 1]), 1);
    return _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(paired, w), _mm256_set1_epi32(8192)), 14);
}

// Stretches a row in two passes: the two source rows are first blended vertically into scratch,
// once per column, and the output samples are then blended horizontally from it using the caller's
// x0 and weights. Scratch must hold 4 * (src.width + 1) values, and the width must be at least 1.
QARN_AVX2 void bilinearStretchRow(uint32_t* out, int n, const SourceView& src, int64_t v,
                                  const int32_t* x0, const int32_t* weights, int16_t* scratch) {
    const ref::Tap ty = ref::bilinearTap(v, src.height);
    const uint32_t* r0 = src.pixels + static_cast<int64_t>(ty.i0) * src.pitch;
    const uint32_t* r1 = src.pixels + static_cast<int64_t>(ty.i1) * src.pitch;
    const __m256i w0 = _mm256_set1_epi16(static_cast<int16_t>(128 - ty.f));
    const __m256i w1 = _mm256_set1_epi16(static_cast<int16_t>(ty.f));
    int k = 0;
    for (; k + 4 <= src.width; k += 4) {
        __m256i p0 = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + k)));
        __m256i p1 = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + k)));
        // Values stay unrounded at 128 times their size, at most 32640, so they fit int16_t and
        // rounding happens once, in stretchTwo.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(scratch + 4 * k),
                            _mm256_add_epi16(_mm256_mullo_epi16(p0, w0), _mm256_mullo_epi16(p1, w1)));
    }
    for (; k < src.width; ++k)
        for (int c = 0; c < 4; ++c)
            scratch[4 * k + c] = static_cast<int16_t>(((r0[k] >> (8 * c)) & 0xFF) * (128 - ty.f) +
                                                      ((r1[k] >> (8 * c)) & 0xFF) * ty.f);
    // Repeats the last column once more, so a sample with x0 = width - 1 can load its right
    // neighbour and blends the edge pixel with itself.
    for (int c = 0; c < 4; ++c) scratch[4 * src.width + c] = scratch[4 * (src.width - 1) + c];
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        // Samples 0 2 | 1 3, then 4 6 | 5 7.
        __m256i p = _mm256_packs_epi32(stretchTwo(scratch, x0, weights, i),
                                       stretchTwo(scratch, x0, weights, i + 2));
        __m256i q = _mm256_packs_epi32(stretchTwo(scratch, x0, weights, i + 4),
                                       stretchTwo(scratch, x0, weights, i + 6));
        __m256i r = _mm256_packus_epi16(p, q);                  // 0 2 4 6 | 1 3 5 7
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_permutevar8x32_epi32(r, order));
    }
    ref::bilinearStretchRow(out + i, n - i, src, v, x0 + i, weights + i, scratch);
}

} // namespace

// The entries are positional and must follow the field order of Kernels.
const Kernels table = {copyOpaque,         compose,           ref::sampleNearest, sampleBilinear,
                       bilinearStretchRow, blendOver};

} // namespace qarn::draw::avx2
