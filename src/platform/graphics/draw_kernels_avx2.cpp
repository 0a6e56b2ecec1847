// AVX2 versions of the row kernels, chosen at run time on processors that
// have AVX2 (see kernels() in draw_kernels_reference.cpp), with the same
// arithmetic as the reference. The bilinear sampler works out eight sample
// addresses and weights at once and reads the pixels as left/right pairs
// (gathers are slower than plain loads on the machines we measured). Rows,
// or the parts of rows, whose samples need no clamping at the source's edges
// take unclamped block kernels; both samplers ask for the source lines of
// samples further along the row early, since a turned row meets a new
// source row every few samples.
#include <immintrin.h>

#include <algorithm>


#include "platform/graphics/draw_kernels.h"

#define QARN_AVX2 __attribute__((target("avx2")))

namespace qarn::draw::avx2 {

namespace {

// div255 as one multiply: (t * 257) >> 16 with t = x + 128.
QARN_AVX2 inline __m256i div255(__m256i x) {
    return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

// The alpha word of each pixel in all four of its words: one byte shuffle.
QARN_AVX2 inline __m256i broadcastAlpha(__m256i x16) {
    const __m256i pick = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15,
                                          6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
    return _mm256_shuffle_epi8(x16, pick);
}

QARN_AVX2 void copyOpaque(uint32_t* dst, const uint32_t* src, int n) {
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i + 8));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_or_si256(a, alpha));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i + 8), _mm256_or_si256(b, alpha));
    }
    ref::copyOpaque(dst + i, src + i, n - i);
}

// The brightness multipliers as 16-bit channel words of four pixels (255
// for alpha).
QARN_AVX2 inline __m256i brightWords(const ComposeParams& p) {
    return _mm256_set_epi16(255, p.brightR, p.brightG, p.brightB, 255, p.brightR, p.brightG,
                            p.brightB, 255, p.brightR, p.brightG, p.brightB, 255, p.brightR,
                            p.brightG, p.brightB);
}

// FullWeight: w is 255, where div255(a * 255) = a.
template <bool Bright, bool SourceAlpha, BlendOp Op, bool FullWeight = false>
QARN_AVX2 inline __m256i composeHalf(__m256i s, __m256i d, __m256i w, __m256i bright) {
    const __m256i c255 = _mm256_set1_epi16(255);
    const __m256i colourLanes = _mm256_set_epi16(0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1, 0,
                                                 -1, -1, -1);
    if (Bright) s = div255(_mm256_mullo_epi16(s, bright));
    // Without source alpha a = div255(255 * w), which is w itself.
    __m256i a = SourceAlpha ? broadcastAlpha(s) : (FullWeight ? c255 : w);
    if (SourceAlpha && !FullWeight) a = div255(_mm256_mullo_epi16(a, w));
    if (Op == BlendOp::Alpha) {
        const __m256i alphaLane = _mm256_set_epi16(255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255,
                                                   0, 0, 0);
        // The source's alpha word is weighed with 255 instead of a: with a
        // = s.a (source alpha at full weight) that is the "over" term 255 a
        // itself; otherwise the alpha word of s is set to 255 first.
        __m256i sa = a;
        if (SourceAlpha && FullWeight)
            sa = _mm256_or_si256(a, alphaLane);
        else
            s = _mm256_or_si256(_mm256_and_si256(s, colourLanes), alphaLane);
        __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(s, sa),
                                     _mm256_mullo_epi16(d, _mm256_sub_epi16(c255, a)));
        return div255(t);
    }
    return _mm256_and_si256(div255(_mm256_mullo_epi16(s, a)), colourLanes);
}

template <bool Bright, bool SourceAlpha, bool Weights, BlendOp Op>
QARN_AVX2 void composeT(uint32_t* dst, const uint32_t* src, const uint8_t* weights, int n,
                        const ComposeParams& p) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i bright = brightWords(p);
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
            __builtin_memcpy(&w8, weights + i, 8);
            // Both 128-bit lanes hold the 8 bytes; lane k takes pixels 4k..4k+3.
            __m256i w = _mm256_set1_epi64x(w8);
            w = _mm256_shuffle_epi8(w, spread);
            wlo = _mm256_unpacklo_epi8(w, zero);
            whi = _mm256_unpackhi_epi8(w, zero);
        }
        __m256i dlo = _mm256_unpacklo_epi8(d, zero), dhi = _mm256_unpackhi_epi8(d, zero);
        __m256i lo = composeHalf<Bright, SourceAlpha, Op>(_mm256_unpacklo_epi8(s, zero), dlo, wlo,
                                                          bright);
        __m256i hi = composeHalf<Bright, SourceAlpha, Op>(_mm256_unpackhi_epi8(s, zero), dhi, whi,
                                                          bright);
        __m256i out = _mm256_packus_epi16(lo, hi);
        if (Op == BlendOp::Add) out = _mm256_adds_epu8(d, out);
        if (Op == BlendOp::Sub) out = _mm256_subs_epu8(d, out);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), out);
    }
    ref::compose(dst + i, src + i, weights ? weights + i : nullptr, n - i, p);
}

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
    const __m256i t = _mm256_sub_epi32(c, _mm256_set1_epi32(32768));
    __m256i i = _mm256_srai_epi32(t, 16);
    __m256i f = _mm256_and_si256(_mm256_srai_epi32(t, 9), _mm256_set1_epi32(127));
    const __m256i low = _mm256_cmpgt_epi32(zero, i);
    const __m256i high = _mm256_cmpgt_epi32(i, _mm256_set1_epi32(size - 2));
    const __m256i last = _mm256_set1_epi32(size - 1);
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
    const __m256i tb = _mm256_packs_epi32(_mm256_madd_epi16(top, wx), _mm256_madd_epi16(bottom, wx));
    const __m256i paired = _mm256_unpacklo_epi16(tb, _mm256_srli_si256(tb, 8));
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

// Any row, edges clamped: eight samples a step with their taps in vectors.
QARN_AVX2 void bilinearClamped(uint32_t* out, int n, const SourceView& src, int64_t u, int64_t v,
                               int64_t du, int64_t dv) {
    // 32-bit lanes hold every coordinate of the row when both ends fit.
    const int64_t limit = int64_t{1} << 30;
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
        _mm256_store_si256(reinterpret_cast<__m256i*>(top),
                           _mm256_add_epi32(_mm256_mullo_epi32(y0, pitch), x0));
        _mm256_store_si256(reinterpret_cast<__m256i*>(bottom),
                           _mm256_add_epi32(_mm256_mullo_epi32(y1, pitch), x0));
        // Samples 0 1 | 2 3 and 4 5 | 6 7, packed to 0 1 4 5 | 2 3 6 7.
        const __m256i packed = _mm256_packus_epi16(bilinearFour(src.pixels, top, bottom, wx, wy, 0),
                                                   bilinearFour(src.pixels, top, bottom, wx, wy, 4));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            _mm256_permute4x64_epi64(packed, _MM_SHUFFLE(3, 1, 2, 0)));
        uu = _mm256_add_epi32(uu, du8);
        vv = _mm256_add_epi32(vv, dv8);
    }
    ref::sampleBilinear(out + i, n - i, src, u + i * du, v + i * dv, du, dv);
}

// Eight bytes at p in every 64-bit part of a vector (a plain load).
QARN_AVX2 inline __m256i broadcast64(const uint32_t* p) {
    return _mm256_castpd_si256(_mm256_broadcast_sd(reinterpret_cast<const double*>(p)));
}

// Samples J (low lane) and J + 4 (high lane) of a block of eight whose
// row-pair offsets are in `at` and whose weights are in wy (bytes 128 - fy,
// fy in each 32-bit lane) and wx (words 128 - fx, fx): four 32-bit channels
// per lane. The vertical pass multiplies the weights as unsigned bytes with
// the pixels less 128 as signed ones, so each column comes out 128 x 128
// too low; the horizontal pass (weights summing to 128) adds that back with
// its rounding.
template <int J>
QARN_AVX2 inline __m256i insideTwo(const uint32_t* r0, const uint32_t* r1, const int32_t* at,
                                   __m256i wy, __m256i wx) {
    const __m256i lo = _mm256_blend_epi32(broadcast64(r0 + at[J]), broadcast64(r1 + at[J]), 0xCC);
    const __m256i hi =
        _mm256_blend_epi32(broadcast64(r0 + at[J + 4]), broadcast64(r1 + at[J + 4]), 0xCC);
    // Per lane: p00 p01 from the top row, p10 p11 from the bottom one,
    // reordered to (top, bottom) byte pairs, left and right column side by
    // side for each channel.
    const __m256i order = _mm256_setr_epi8(0, 8, 4, 12, 1, 9, 5, 13, 2, 10, 6, 14, 3, 11, 7, 15,
                                           0, 8, 4, 12, 1, 9, 5, 13, 2, 10, 6, 14, 3, 11, 7, 15);
    const __m256i pairs = _mm256_shuffle_epi8(_mm256_blend_epi32(lo, hi, 0xF0), order);
    const __m256i fy = _mm256_shuffle_epi8(wy, _mm256_set1_epi16(((4 * J + 1) << 8) | (4 * J)));
    const __m256i columns = _mm256_maddubs_epi16(
        fy, _mm256_xor_si256(pairs, _mm256_set1_epi8(static_cast<char>(0x80))));
    const __m256i fx = _mm256_shuffle_epi32(wx, J * 0x55);
    return _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(columns, fx),
                                              _mm256_set1_epi32(8192 + 128 * 128 * 128)),
                             14);
}

// Blocks of eight samples whose four neighbours all lie inside the source
// (no clamping): 0 <= floor(u - 0.5) <= width - 2, likewise v. n is a
// multiple of 8 and the pitch below 32768.
// Each block goes to sink(i, lo, hi) with samples i .. i + 7 as 16-bit
// channels, lo holding i, i + 1 | i + 4, i + 5 and hi the other four.
template <class Sink>
QARN_AVX2 inline void bilinearInsideBlocks(int n, const SourceView& src, int64_t u, int64_t v,
                                           int64_t du, int64_t dv, const Sink& sink) {
    // Every coordinate of the blocks fits 32 bits; lanes wrap like uint32.
    const __m256i step = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i tu = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(u - 32768)),
                                  _mm256_mullo_epi32(step, _mm256_set1_epi32(static_cast<int>(du))));
    __m256i tv = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(v - 32768)),
                                  _mm256_mullo_epi32(step, _mm256_set1_epi32(static_cast<int>(dv))));
    const __m256i du8 = _mm256_set1_epi32(static_cast<int>(static_cast<uint32_t>(du) * 8u));
    const __m256i dv8 = _mm256_set1_epi32(static_cast<int>(static_cast<uint32_t>(dv) * 8u));
    const __m256i rowWeights = _mm256_set1_epi32((src.pitch << 16) | 1);
    const __m256i high = _mm256_set1_epi32(static_cast<int>(0xFFFF0000u));
    const __m256i c127 = _mm256_set1_epi32(127), c128 = _mm256_set1_epi32(128);
    const uint32_t* r0 = src.pixels;
    const uint32_t* r1 = src.pixels + src.pitch;
    alignas(32) int32_t at[8];
    constexpr int kAhead = 128; // samples; best of 16 to 512 on a 1024 x 768 turn
    const uintptr_t base = reinterpret_cast<uintptr_t>(src.pixels);
    const int64_t rowBytes = int64_t{src.pitch} * 4, du8s = 8 * du, dv8s = 8 * dv;
    int64_t aheadU = u - 32768 + kAhead * du, aheadV = v - 32768 + kAhead * dv;
    for (int i = 0; i < n; i += 8) {
        // Offset y * pitch + x with x and y as the two 16-bit halves.
        const __m256i xy = _mm256_or_si256(_mm256_srli_epi32(tu, 16), _mm256_and_si256(tv, high));
        _mm256_store_si256(reinterpret_cast<__m256i*>(at), _mm256_madd_epi16(xy, rowWeights));
        // Read the offsets back from memory: plain loads are cheaper than
        // taking eight lanes out of a vector.
        asm("" : : "r"(at) : "memory");
        // The source lines of the block further on, asked for early: a
        // turned row meets a new source row every few samples, and the
        // first-level cache no longer holds what the row above read. The
        // address may lie past the row or the source; a prefetch never
        // faults, so it is made as a plain number.
        const uintptr_t ahead = base + static_cast<uintptr_t>((aheadV >> 16) * rowBytes +
                                                              (aheadU >> 16) * 4);
        _mm_prefetch(reinterpret_cast<const char*>(ahead), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(ahead + rowBytes), _MM_HINT_T0);
        aheadU += du8s;
        aheadV += dv8s;
        const __m256i fx = _mm256_and_si256(_mm256_srli_epi32(tu, 9), c127);
        const __m256i fy = _mm256_and_si256(_mm256_srli_epi32(tv, 9), c127);
        const __m256i wy = _mm256_or_si256(_mm256_sub_epi32(c128, fy), _mm256_slli_epi32(fy, 8));
        const __m256i wx = _mm256_or_si256(_mm256_sub_epi32(c128, fx), _mm256_slli_epi32(fx, 16));
        // Samples 0 1 | 4 5 and 2 3 | 6 7 as 16-bit channels: the halves
        // unpacklo_epi8 and unpackhi_epi8 would make of 0 1 2 3 | 4 5 6 7.
        const __m256i s01 = _mm256_packs_epi32(insideTwo<0>(r0, r1, at, wy, wx),
                                               insideTwo<1>(r0, r1, at, wy, wx));
        const __m256i s23 = _mm256_packs_epi32(insideTwo<2>(r0, r1, at, wy, wx),
                                               insideTwo<3>(r0, r1, at, wy, wx));
        sink(i, s01, s23);
        tu = _mm256_add_epi32(tu, du8);
        tv = _mm256_add_epi32(tv, dv8);
    }
}

// Stores each block of samples into out.
struct StoreSink {
    uint32_t* out;
    QARN_AVX2 void operator()(int i, __m256i lo, __m256i hi) const {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(lo, hi));
    }
};

QARN_AVX2 void bilinearInside(uint32_t* out, int n, const SourceView& src, int64_t u, int64_t v,
                              int64_t du, int64_t dv) {
    bilinearInsideBlocks(n, src, u, v, du, dv, StoreSink{out});
}

// Blends each block of samples into the target as the Alpha compose does.
template <bool Bright, bool SourceAlpha, bool FullWeight>
struct AlphaSink {
    uint32_t* dst;
    __m256i bright, weight;
    QARN_AVX2 void operator()(int i, __m256i slo, __m256i shi) const {
        const __m256i zero = _mm256_setzero_si256();
        __m256i* at = reinterpret_cast<__m256i*>(dst + i);
        const __m256i d = _mm256_loadu_si256(at);
        const __m256i lo = composeHalf<Bright, SourceAlpha, BlendOp::Alpha, FullWeight>(
            slo, _mm256_unpacklo_epi8(d, zero), weight, bright);
        const __m256i hi = composeHalf<Bright, SourceAlpha, BlendOp::Alpha, FullWeight>(
            shi, _mm256_unpackhi_epi8(d, zero), weight, bright);
        _mm256_storeu_si256(at, _mm256_packus_epi16(lo, hi));
    }
};

// The eight kinds of alpha blend the fused kernels specialise for: calls
// Blend::template run<Bright, SourceAlpha, FullWeight>(args...) for p.
template <class Blend, class... Args>
QARN_AVX2 inline void byAlphaKind(const ComposeParams& p, Args... args) {
    switch ((p.weight == 255 ? 4 : 0) | (p.bright ? 2 : 0) | (p.useSourceAlpha ? 1 : 0)) {
    case 0: return Blend::template run<false, false, false>(args...);
    case 1: return Blend::template run<false, true, false>(args...);
    case 2: return Blend::template run<true, false, false>(args...);
    case 3: return Blend::template run<true, true, false>(args...);
    case 4: return Blend::template run<false, false, true>(args...);
    case 5: return Blend::template run<false, true, true>(args...);
    case 6: return Blend::template run<true, false, true>(args...);
    default: return Blend::template run<true, true, true>(args...);
    }
}

template <bool Bright, bool SourceAlpha, bool FullWeight>
QARN_AVX2 inline AlphaSink<Bright, SourceAlpha, FullWeight> alphaSink(uint32_t* dst,
                                                                      const ComposeParams& p) {
    return {dst, brightWords(p), _mm256_set1_epi16(p.weight)};
}

struct InsideAlpha {
    template <bool Bright, bool SourceAlpha, bool FullWeight>
    QARN_AVX2 static void run(uint32_t* dst, int n, const SourceView* src, int64_t u, int64_t v,
                              int64_t du, int64_t dv, const ComposeParams* p) {
        const int blocks = n / 8 * 8;
        bilinearInsideBlocks(blocks, *src, u, v, du, dv,
                             alphaSink<Bright, SourceAlpha, FullWeight>(dst, *p));
        if (blocks < n) {
            // The last block moved back to end with the row; only its new
            // samples are blended (the others already were).
            alignas(32) uint32_t last[8];
            bilinearInside(last, 8, *src, u + (n - 8) * du, v + (n - 8) * dv, du, dv);
            ref::compose(dst + blocks, last + 8 - (n - blocks), nullptr, n - blocks, *p);
        }
    }
};

// Rows known to lie inside the source: blocks of eight, the last one moved
// back to end with the row (its overlap is written twice, the same values).
QARN_AVX2 void sampleInside(uint32_t* out, int n, const SourceView& src, int64_t u, int64_t v,
                            int64_t du, int64_t dv) {
    if (n < 8 || src.pitch >= 32768) return ref::sampleBilinear(out, n, src, u, v, du, dv);
    const int blocks = n / 8 * 8;
    bilinearInside(out, blocks, src, u, v, du, dv);
    if (blocks < n)
        bilinearInside(out + n - 8, 8, src, u + (n - 8) * du, v + (n - 8) * dv, du, dv);
}

// The samples whose neighbours all lie inside the source go through the
// unclamped kernel in blocks of eight; the rest through the clamped one.
QARN_AVX2 void sampleBilinear(uint32_t* out, int n, const SourceView& src, int64_t u, int64_t v,
                              int64_t du, int64_t dv) {
    int64_t k0 = 0, k1 = n - 1;
    insideSpan(u, v, du, dv, src.width, src.height, k0, k1);
    const int64_t blocks = k1 >= k0 && src.pitch < 32768 ? (k1 - k0 + 1) / 8 * 8 : 0;
    if (blocks < 8) return bilinearClamped(out, n, src, u, v, du, dv);
    const int a = static_cast<int>(k0), b = a + static_cast<int>(blocks);
    if (a > 0) bilinearClamped(out, a, src, u, v, du, dv);
    bilinearInside(out + a, b - a, src, u + a * du, v + a * dv, du, dv);
    if (b < n) bilinearClamped(out + b, n - b, src, u + b * du, v + b * dv, du, dv);
}

// Nearest samples, eight a step where the points lie inside the source (no
// clamping needed), the clamped reference elsewhere.
QARN_AVX2 void sampleNearest(uint32_t* out, int n, const SourceView& src, int64_t u, int64_t v,
                             int64_t du, int64_t dv) {
    int64_t k0 = 0, k1 = n - 1;
    keepWithin(u, du, 0, int64_t{src.width} * 65536 - 1, k0, k1);
    keepWithin(v, dv, 0, int64_t{src.height} * 65536 - 1, k0, k1);
    const int64_t blocks = k1 >= k0 && src.pitch < 32768 ? (k1 - k0 + 1) / 8 * 8 : 0;
    if (blocks < 8) return ref::sampleNearest(out, n, src, u, v, du, dv);
    const int a = static_cast<int>(k0), b = a + static_cast<int>(blocks);
    if (a > 0) ref::sampleNearest(out, a, src, u, v, du, dv);
    const __m256i step = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const int64_t ua = u + a * du, va = v + a * dv;
    __m256i uu = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(ua)),
                                  _mm256_mullo_epi32(step, _mm256_set1_epi32(static_cast<int>(du))));
    __m256i vv = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(va)),
                                  _mm256_mullo_epi32(step, _mm256_set1_epi32(static_cast<int>(dv))));
    const __m256i du8 = _mm256_set1_epi32(static_cast<int>(static_cast<uint32_t>(du) * 8u));
    const __m256i dv8 = _mm256_set1_epi32(static_cast<int>(static_cast<uint32_t>(dv) * 8u));
    const __m256i rowWeights = _mm256_set1_epi32((src.pitch << 16) | 1);
    const __m256i high = _mm256_set1_epi32(static_cast<int>(0xFFFF0000u));
    constexpr int kAhead = 128;
    alignas(32) int32_t at[8];
    for (int i = a; i < b; i += 8) {
        const __m256i xy = _mm256_or_si256(_mm256_srli_epi32(uu, 16), _mm256_and_si256(vv, high));
        _mm256_store_si256(reinterpret_cast<__m256i*>(at), _mm256_madd_epi16(xy, rowWeights));
        asm("" : : "r"(at) : "memory");
        if (i + kAhead < b) {
            const int64_t ahead = i + kAhead;
            _mm_prefetch(reinterpret_cast<const char*>(src.pixels + ((v + ahead * dv) >> 16) * src.pitch +
                                                       ((u + ahead * du) >> 16)),
                         _MM_HINT_T0);
        }
        for (int j = 0; j < 8; ++j) out[i + j] = src.pixels[at[j]];
        uu = _mm256_add_epi32(uu, du8);
        vv = _mm256_add_epi32(vv, dv8);
    }
    if (b < n) ref::sampleNearest(out + b, n - b, src, u + b * du, v + b * dv, du, dv);
}

// Stretch samples i + J (low lane) and i + J + 4 (high lane) as four 32-bit
// channels each; w8 holds the weight words of samples i .. i + 7.
template <int J>
QARN_AVX2 inline __m256i stretchTwo(const int16_t* scratch, const int32_t* x0, __m256i w8, int i) {
    __m256i c = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(scratch + 4 * x0[i + J]))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(scratch + 4 * x0[i + J + 4])), 1);
    __m256i paired = _mm256_unpacklo_epi16(c, _mm256_srli_si256(c, 8));
    const __m256i w = _mm256_permutevar8x32_epi32(
        w8, _mm256_setr_epi32(J, J, J, J, J + 4, J + 4, J + 4, J + 4));
    return _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(paired, w), _mm256_set1_epi32(8192)), 14);
}

// One row of a stretch: the two source rows blended once per column into
// scratch, then blocks of eight samples, each handed to sink(i, lo, hi) in
// the inside sampler's layout. Returns how many samples were made (n
// rounded down to a multiple of 8).
template <class Sink>
QARN_AVX2 inline int stretchBlocks(int n, const SourceView& src, int64_t v, const int32_t* x0,
                                   const int32_t* weights, int16_t* scratch, const Sink& sink) {
    const ref::Tap ty = ref::bilinearTap(v, src.height);
    const uint32_t* r0 = src.pixels + static_cast<int64_t>(ty.i0) * src.pitch;
    const uint32_t* r1 = src.pixels + static_cast<int64_t>(ty.i1) * src.pitch;
    const __m256i w0 = _mm256_set1_epi16(static_cast<int16_t>(128 - ty.f));
    const __m256i w1 = _mm256_set1_epi16(static_cast<int16_t>(ty.f));
    int k = 0;
    for (; k + 4 <= src.width; k += 4) {
        __m256i p0 = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + k)));
        __m256i p1 = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + k)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(scratch + 4 * k),
                            _mm256_add_epi16(_mm256_mullo_epi16(p0, w0), _mm256_mullo_epi16(p1, w1)));
    }
    for (; k < src.width; ++k)
        for (int c = 0; c < 4; ++c)
            scratch[4 * k + c] = static_cast<int16_t>(((r0[k] >> (8 * c)) & 0xFF) * (128 - ty.f) +
                                                      ((r1[k] >> (8 * c)) & 0xFF) * ty.f);
    for (int c = 0; c < 4; ++c) scratch[4 * src.width + c] = scratch[4 * (src.width - 1) + c];
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i w8 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + i));
        // Samples 0 1 | 4 5 and 2 3 | 6 7.
        const __m256i lo = _mm256_packs_epi32(stretchTwo<0>(scratch, x0, w8, i),
                                              stretchTwo<1>(scratch, x0, w8, i));
        const __m256i hi = _mm256_packs_epi32(stretchTwo<2>(scratch, x0, w8, i),
                                              stretchTwo<3>(scratch, x0, w8, i));
        sink(i, lo, hi);
    }
    return i;
}

QARN_AVX2 void bilinearStretchRow(uint32_t* out, int n, const SourceView& src, int64_t v,
                                  const int32_t* x0, const int32_t* weights, int16_t* scratch) {
    const int i = stretchBlocks(n, src, v, x0, weights, scratch, StoreSink{out});
    ref::bilinearStretchRow(out + i, n - i, src, v, x0 + i, weights + i, scratch);
}

struct StretchAlpha {
    template <bool Bright, bool SourceAlpha, bool FullWeight>
    QARN_AVX2 static void run(uint32_t* dst, int n, const SourceView* src, int64_t v,
                              const int32_t* x0, const int32_t* weights, int16_t* scratch,
                              uint32_t* rowBuffer, const ComposeParams* p) {
        const int i = stretchBlocks(n, *src, v, x0, weights, scratch,
                                    alphaSink<Bright, SourceAlpha, FullWeight>(dst, *p));
        if (i < n) {
            ref::bilinearStretchRow(rowBuffer, n - i, *src, v, x0 + i, weights + i, scratch);
            ref::compose(dst + i, rowBuffer, nullptr, n - i, *p);
        }
    }
};

// The stretch samples blended as they are made for the alpha blend; the
// other blends through the row buffer.
QARN_AVX2 void stretchCompose(uint32_t* dst, int n, const SourceView& src, int64_t v,
                              const int32_t* x0, const int32_t* weights, int16_t* scratch,
                              uint32_t* rowBuffer, const ComposeParams& p) {
    if (p.op != BlendOp::Alpha)
        return ref::stretchThenCompose(bilinearStretchRow, compose, dst, n, src, v, x0, weights,
                                       scratch, rowBuffer, p);
    byAlphaKind<StretchAlpha>(p, dst, n, &src, v, x0, weights, scratch, rowBuffer, &p);
}

// The inside samples blended as they are made for the alpha blend; the
// other blends go through a small buffer.
QARN_AVX2 void sampleInsideCompose(uint32_t* dst, int n, const SourceView& src, int64_t u,
                                   int64_t v, int64_t du, int64_t dv, const ComposeParams& p) {
    if (p.op != BlendOp::Alpha || n < 8 || src.pitch >= 32768)
        return ref::sampleThenCompose(sampleInside, compose, dst, n, src, u, v, du, dv, p);
    byAlphaKind<InsideAlpha>(p, dst, n, &src, u, v, du, dv, &p);
}

// 32 look-ups a step: the table as sixteen 16-entry parts, each applied
// with a byte shuffle to the values that fall in it.
QARN_AVX2 void lookupBytes(uint8_t* out, const uint8_t* in, int n, const uint8_t* table) {
    __m256i parts[16];
    for (int k = 0; k < 16; ++k)
        parts[k] = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table + 16 * k)));
    const __m256i c16 = _mm256_set1_epi8(16), c70 = _mm256_set1_epi8(0x70);
    int i = 0;
    for (; i + 32 <= n; i += 32) {
        __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
        __m256i result = _mm256_setzero_si256();
        for (int k = 0; k < 16; ++k) {
            // x = value - 16k (wrapping): 0..15 for the values of part k.
            // Adding 0x70 with saturation keeps those below 0x80 and takes
            // every other value to 0x80 or more, which the shuffle makes 0.
            const __m256i index = _mm256_adds_epu8(x, c70);
            result = _mm256_or_si256(result, _mm256_shuffle_epi8(parts[k], index));
            x = _mm256_sub_epi8(x, c16);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), result);
    }
    ref::lookupBytes(out + i, in + i, n - i, table);
}

} // namespace

const Kernels table = {copyOpaque,   compose,            sampleNearest, sampleBilinear,
                       sampleInside, bilinearStretchRow, blendOver,     sampleInsideCompose,
                       stretchCompose, lookupBytes};

} // namespace qarn::draw::avx2
