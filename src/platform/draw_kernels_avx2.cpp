// AVX2 versions of the row kernels, chosen at run time on processors that
// have AVX2 (see kernels() in draw_kernels_reference.cpp). Eight pixels per
// step with the same arithmetic as the reference; the samplers are those of
// the SSE2 table, where wider registers do not pay for the per-pixel
// address work.
#include <immintrin.h>

#include "platform/draw_kernels.h"

#define QARN_AVX2 __attribute__((target("avx2")))

namespace qarn::draw::avx2 {

namespace {

// div255 as one multiply: (t * 257) >> 16 with t = x + 128.
QARN_AVX2 inline __m256i div255(__m256i x) {
    return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

QARN_AVX2 inline __m256i broadcastAlpha(__m256i x16) {
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(x16, 0xFF), 0xFF);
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

template <bool Bright, bool SourceAlpha, BlendOp Op>
QARN_AVX2 inline __m256i composeHalf(__m256i s, __m256i d, __m256i w, __m256i bright) {
    const __m256i c255 = _mm256_set1_epi16(255);
    const __m256i colourLanes = _mm256_set_epi16(0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1, 0,
                                                 -1, -1, -1);
    if (Bright) s = div255(_mm256_mullo_epi16(s, bright));
    __m256i a = SourceAlpha ? broadcastAlpha(s) : c255;
    a = div255(_mm256_mullo_epi16(a, w));
    if (Op == BlendOp::Alpha) {
        const __m256i alphaLane = _mm256_set_epi16(255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255,
                                                   0, 0, 0);
        s = _mm256_or_si256(_mm256_and_si256(s, colourLanes), alphaLane);
        __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(s, a),
                                     _mm256_mullo_epi16(d, _mm256_sub_epi16(c255, a)));
        return div255(t);
    }
    return _mm256_and_si256(div255(_mm256_mullo_epi16(s, a)), colourLanes);
}

template <bool Bright, bool SourceAlpha, bool Weights, BlendOp Op>
QARN_AVX2 void composeT(uint32_t* dst, const uint32_t* src, const uint8_t* weights, int n,
                        const ComposeParams& p) {
    const __m256i zero = _mm256_setzero_si256();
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

} // namespace

const Kernels table = {copyOpaque, compose, ref::sampleNearest, sse2::sampleBilinear,
                       blendOver};

} // namespace qarn::draw::avx2
