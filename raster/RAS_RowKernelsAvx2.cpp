#include "raster/RAS_RowKernelsSse2.h"

#if RAS_HAVE_SSE2
#include <immintrin.h>

#define RAS_AVX2 __attribute__((target("avx2")))

namespace {

RAS_AVX2 inline __m256i Select(__m256i mask, __m256i ifSet, __m256i ifClear) {
    return _mm256_or_si256(_mm256_and_si256(mask, ifSet), _mm256_andnot_si256(mask, ifClear));
}

// (d x w) >> 8 per byte, w per pixel spread over its 16-bit channel lanes.
RAS_AVX2 inline __m256i Scaled(__m256i d, __m256i wlo, __m256i whi) {
    const __m256i zero = _mm256_setzero_si256();
    return _mm256_packus_epi16(
        _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), wlo), 8),
        _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), whi), 8));
}

} // namespace

// Eight pixels per step with the SSE2 kernel's arithmetic (RAS_RowKernelsSse2.cpp):
// the 256-bit unpacks and packs work within each 128-bit half, and weights
// are spread the same way, so each half is exactly the SSE2 step. The rest
// of the row runs the SSE2 kernel.
RAS_AVX2 void RAS_RowCoverageAvx2(RAS_pixel* dst, const RAS_pixel* src, int n, int ia) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i k255 = _mm256_set1_epi32(255);
    const __m256i colourMask = _mm256_set1_epi32(0x00ffffff);
    const __m256i opaque = _mm256_set1_epi32(int(0xff000000u));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i sa = _mm256_and_si256(s, opaque);
        const __m256i transparent = _mm256_cmpeq_epi32(sa, zero);
        const int clear = _mm256_movemask_epi8(transparent);
        if (clear == -1) continue;
        const int solid = _mm256_movemask_epi8(_mm256_cmpeq_epi32(sa, opaque));
        __m256i* out = reinterpret_cast<__m256i*>(dst + i);
        if (solid == -1) {
            _mm256_storeu_si256(out, s);
            continue;
        }
        const __m256i c = _mm256_loadu_si256(out);
        if ((solid | clear) == -1) {
            _mm256_storeu_si256(out, Select(transparent, c, s));
            continue;
        }
        const __m256i w32 = _mm256_sub_epi32(k255, _mm256_srli_epi32(s, 24));
        const __m256i w = _mm256_or_si256(w32, _mm256_slli_epi32(w32, 16));
        const __m256i wlo = _mm256_unpacklo_epi32(w, w), whi = _mm256_unpackhi_epi32(w, w);
        const __m256i mixed =
            _mm256_subs_epu8(_mm256_adds_epu8(s, Scaled(_mm256_subs_epu8(c, s), wlo, whi)),
                             Scaled(_mm256_subs_epu8(s, c), wlo, whi));
        const __m256i colour = _mm256_and_si256(mixed, colourMask);
        const __m256i alpha = _mm256_and_si256(_mm256_adds_epu8(c, sa), opaque);
        _mm256_storeu_si256(out, Select(transparent, c, _mm256_or_si256(colour, alpha)));
    }
    RAS_RowCoverageSse2(dst + i, src + i, n - i, ia);
}

#undef RAS_AVX2
#endif
