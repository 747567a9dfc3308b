#include "raster/RAS_RowKernelsSse2.h"

#if RAS_HAVE_SSE2
#include "raster/RAS_Combine.h"

#include <emmintrin.h>

// Four pixels per step, widened to 16-bit lanes (two pixels per register).
// Every product below stays within 16 bits unsigned: channel differences and
// values are at most 255 and weights at most 256, and |c - s| x w <= 65280.
// The tails (n mod 4 pixels) run the reference operators.

namespace {

inline __m128i Load(const RAS_pixel* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store(RAS_pixel* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// Per pixel weights (16-bit, one per pixel in 32-bit lanes) spread over the
// pixel's four 16-bit channel lanes: low half pixels 0, 1; high half 2, 3.
inline void SpreadWeights(__m128i w32, __m128i* lo, __m128i* hi) {
    const __m128i w = _mm_or_si128(w32, _mm_slli_epi32(w32, 16));
    *lo = _mm_unpacklo_epi32(w, w);
    *hi = _mm_unpackhi_epi32(w, w);
}

// s + trunc((c - s) x w / 256) per byte, w (16-bit lanes, 0..256) per half:
// the copy formula with w = 256 - ia, or the coverage formula with w = 255 - a.
// One of c -|+ s saturates to 0, so the signed quotient is q1 - q2.
inline __m128i MixToward(__m128i c, __m128i s, __m128i wlo, __m128i whi) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i up = _mm_subs_epu8(c, s);
    const __m128i down = _mm_subs_epu8(s, c);
    const __m128i qUp =
        _mm_packus_epi16(_mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(up, zero), wlo), 8),
                         _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(up, zero), whi), 8));
    const __m128i qDown =
        _mm_packus_epi16(_mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(down, zero), wlo), 8),
                         _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(down, zero), whi), 8));
    return _mm_subs_epu8(_mm_adds_epu8(s, qUp), qDown);
}

// (s x w) >> 8 per byte, w per half (0..256).
inline __m128i ScaleBytes(__m128i s, __m128i wlo, __m128i whi) {
    const __m128i zero = _mm_setzero_si128();
    return _mm_packus_epi16(_mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), wlo), 8),
                            _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), whi), 8));
}

// (c x (65536 - w x (256 - s))) >> 16 per byte, the multiply formula written
// as one factor: w x (256 - s) <= 65536 and a product of exactly 65536 wraps
// to the factor 0, which is right; w = 0 (factor 65536) must be masked by the
// caller.
inline __m128i MultiplyBytes(__m128i c, __m128i s, __m128i wlo, __m128i whi) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i k256 = _mm_set1_epi16(256);
    const __m128i flo =
        _mm_sub_epi16(zero, _mm_mullo_epi16(wlo, _mm_sub_epi16(k256, _mm_unpacklo_epi8(s, zero))));
    const __m128i fhi =
        _mm_sub_epi16(zero, _mm_mullo_epi16(whi, _mm_sub_epi16(k256, _mm_unpackhi_epi8(s, zero))));
    return _mm_packus_epi16(_mm_mulhi_epu16(_mm_unpacklo_epi8(c, zero), flo),
                            _mm_mulhi_epu16(_mm_unpackhi_epi8(c, zero), fhi));
}

inline __m128i Select(__m128i mask, __m128i ifSet, __m128i ifClear) {
    return _mm_or_si128(_mm_and_si128(mask, ifSet), _mm_andnot_si128(mask, ifClear));
}

inline __m128i AlphaBytes(__m128i s) {
    return _mm_and_si128(s, _mm_set1_epi32(int(0xff000000u)));
}

// Source-alpha weights ia' = (ia x (sa + 1)) >> 8 per pixel (32-bit lanes).
inline __m128i SourceAlphaWeights(__m128i s, int ia) {
    const __m128i a1 = _mm_add_epi32(_mm_srli_epi32(s, 24), _mm_set1_epi32(1));
    if (ia == RAS_WEIGHT_FULL) return a1;
    return _mm_srli_epi32(_mm_mullo_epi16(a1, _mm_set1_epi32(ia)), 8);
}

template <RAS_Combiner Op>
inline void Tail(RAS_pixel* dst, const RAS_pixel* src, int from, int n, int ia) {
    for (int i = from; i < n; ++i) {
        const RAS_pixel p = src[i];
        Op(dst + i, RAS_Red(p), RAS_Green(p), RAS_Blue(p), RAS_Alpha(p), ia);
    }
}

} // namespace

void RAS_RowCopySse2(RAS_pixel* dst, const RAS_pixel* src, int n, int ia) {
    if (ia == 0) return; // the formula gives the destination back
    const __m128i w = _mm_set1_epi16(short(256 - ia));
    int i = 0;
    for (; i + 4 <= n; i += 4) Store(dst + i, MixToward(Load(dst + i), Load(src + i), w, w));
    Tail<RAS_CombineCopy>(dst, src, i, n, ia);
}

void RAS_RowAddSse2(RAS_pixel* dst, const RAS_pixel* src, int n, int ia) {
    const __m128i w = _mm_set1_epi16(short(ia));
    int i = 0;
    for (; i + 4 <= n; i += 4)
        Store(dst + i, _mm_adds_epu8(Load(dst + i), ScaleBytes(Load(src + i), w, w)));
    Tail<RAS_CombineAdd>(dst, src, i, n, ia);
}

void RAS_RowMultiplySse2(RAS_pixel* dst, const RAS_pixel* src, int n, int ia) {
    if (ia == 0) return; // factor 65536: the destination back
    const __m128i w = _mm_set1_epi16(short(ia));
    int i = 0;
    for (; i + 4 <= n; i += 4) Store(dst + i, MultiplyBytes(Load(dst + i), Load(src + i), w, w));
    Tail<RAS_CombineMultiply>(dst, src, i, n, ia);
}

void RAS_RowCoverageSse2(RAS_pixel* dst, const RAS_pixel* src, int n, int) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i k255 = _mm_set1_epi32(255);
    const __m128i colourMask = _mm_set1_epi32(0x00ffffff);
    const __m128i opaque = _mm_set1_epi32(int(0xff000000u));
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i s = Load(src + i);
        const __m128i sa = AlphaBytes(s);
        const __m128i transparent = _mm_cmpeq_epi32(sa, zero);
        const int clear = _mm_movemask_epi8(transparent);
        if (clear == 0xffff) continue;
        // Opaque pixels store the source (alpha 255 already): most of a
        // picture is either this or transparent.
        const int solid = _mm_movemask_epi8(_mm_cmpeq_epi32(sa, opaque));
        if (solid == 0xffff) {
            Store(dst + i, s);
            continue;
        }
        const __m128i c = Load(dst + i);
        if ((solid | clear) == 0xffff) {
            Store(dst + i, Select(transparent, c, s));
            continue;
        }
        __m128i wlo, whi;
        SpreadWeights(_mm_sub_epi32(k255, _mm_srli_epi32(s, 24)), &wlo, &whi);
        const __m128i colour = _mm_and_si128(MixToward(c, s, wlo, whi), colourMask);
        const __m128i alpha = AlphaBytes(_mm_adds_epu8(c, sa));
        Store(dst + i, Select(transparent, c, _mm_or_si128(colour, alpha)));
    }
    Tail<RAS_CombineCoverageOp>(dst, src, i, n, RAS_WEIGHT_FULL);
}

void RAS_RowCopySASse2(RAS_pixel* dst, const RAS_pixel* src, int n, int ia) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i k256 = _mm_set1_epi32(256);
    const __m128i k255 = _mm_set1_epi32(255);
    const __m128i colourMask = _mm_set1_epi32(0x00ffffff);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i s = Load(src + i);
        const __m128i transparent = _mm_cmpeq_epi32(AlphaBytes(s), zero);
        const __m128i c = Load(dst + i);
        const __m128i w = SourceAlphaWeights(s, ia);
        __m128i wlo, whi;
        SpreadWeights(_mm_sub_epi32(k256, w), &wlo, &whi);
        const __m128i colour = _mm_and_si128(MixToward(c, s, wlo, whi), colourMask);
        // w reaches 256 only at ia = 256 (callers select the coverage kernel
        // there); min(255, c + w) is the same with w capped at 255.
        const __m128i alpha =
            AlphaBytes(_mm_adds_epu8(c, _mm_slli_epi32(_mm_min_epi16(w, k255), 24)));
        Store(dst + i, Select(transparent, c, _mm_or_si128(colour, alpha)));
    }
    Tail<RAS_CombineCopySA>(dst, src, i, n, ia);
}

void RAS_RowAddSASse2(RAS_pixel* dst, const RAS_pixel* src, int n, int ia) {
    // A transparent source pixel has ia' <= 1, and s x 1 >> 8 adds nothing,
    // so no mask is needed for it.
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i s = Load(src + i);
        __m128i wlo, whi;
        SpreadWeights(SourceAlphaWeights(s, ia), &wlo, &whi);
        Store(dst + i, _mm_adds_epu8(Load(dst + i), ScaleBytes(s, wlo, whi)));
    }
    Tail<RAS_CombineAddSA>(dst, src, i, n, ia);
}

void RAS_RowMultiplySASse2(RAS_pixel* dst, const RAS_pixel* src, int n, int ia) {
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i s = Load(src + i);
        const __m128i w = SourceAlphaWeights(s, ia);
        // Transparent source pixels and ia' = 0 (factor 65536) keep dst.
        const __m128i keep =
            _mm_or_si128(_mm_cmpeq_epi32(AlphaBytes(s), zero), _mm_cmpeq_epi32(w, zero));
        const __m128i c = Load(dst + i);
        __m128i wlo, whi;
        SpreadWeights(w, &wlo, &whi);
        Store(dst + i, Select(keep, c, MultiplyBytes(c, s, wlo, whi)));
    }
    Tail<RAS_CombineMultiplySA>(dst, src, i, n, ia);
}

void RAS_RowHalveSse2(RAS_pixel* dst, const RAS_pixel* src, int n, int) {
    const __m128i mask = _mm_set1_epi32(0x7f7f7f7f);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i d = _mm_and_si128(_mm_srli_epi32(Load(dst + i), 1), mask);
        const __m128i s = _mm_and_si128(_mm_srli_epi32(Load(src + i), 1), mask);
        Store(dst + i, _mm_add_epi32(d, s));
    }
    RAS_RowHalveRef(dst + i, src + i, n - i, 0);
}

#endif
