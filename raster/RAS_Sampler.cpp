#include "raster/RAS_Sampler.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void RAS_SampleBilinearRowRef(const RAS_SampleWindow& w, int64_t s, int64_t step, int64_t t, int n, RAS_pixel* out) {
    for (int i = 0; i < n; ++i, s += step) RAS_SampleBilinear(w, s, t, out + i);
}

#if defined(__SSE2__)

// The four-tap mix in 32-bit lanes. pmaddwd takes signed 16-bit factors, so
// each weight (up to 65536) is split into w >> 7 (up to 512) and w & 127;
// sum = 128 x sum(c x high) + sum(c x low) is the exact product sum.
void RAS_SampleBilinearRow(const RAS_SampleWindow& w, int64_t s, int64_t step, int64_t t, int n, RAS_pixel* out) {
    const int64_t y = t >> 16;
    if (y >= w.S - 1) {
        RAS_SampleBilinearRowRef(w, s, step, t, n, out);
        return;
    }
    const RAS_pixel* top = w.row(y);
    const RAS_pixel* below = top + w.rowStep;
    const uint32_t fy = uint32_t(t & 0xffff);
    const __m128i zero = _mm_setzero_si128();
    // Pixel p and its right neighbour as 16-bit lanes b b' g g' r r' a a'.
    const auto pair = [zero](const RAS_pixel* p) {
        const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
        return _mm_unpacklo_epi8(_mm_unpacklo_epi8(v, _mm_srli_si128(v, 4)), zero);
    };
    const auto factors = [](uint32_t left, uint32_t right) { return _mm_set1_epi32(int(left | right << 16)); };
    for (int i = 0; i < n; ++i, s += step) {
        const int64_t x = s >> 16;
        if (x >= w.R - 1) {
            RAS_SampleBilinear(w, s, t, out + i);
            continue;
        }
        const uint32_t fx = uint32_t(s & 0xffff);
        const uint32_t w11 = (fx * fy) >> 16;
        const uint32_t w10 = fx - w11, w01 = fy - w11, w00 = 65536 - fx - fy + w11;
        const __m128i upper = pair(top + x), lower = pair(below + x);
        const __m128i high = _mm_add_epi32(_mm_madd_epi16(upper, factors(w00 >> 7, w10 >> 7)),
                                           _mm_madd_epi16(lower, factors(w01 >> 7, w11 >> 7)));
        const __m128i low = _mm_add_epi32(_mm_madd_epi16(upper, factors(w00 & 127, w10 & 127)),
                                          _mm_madd_epi16(lower, factors(w01 & 127, w11 & 127)));
        const __m128i sum = _mm_srli_epi32(_mm_add_epi32(_mm_slli_epi32(high, 7), low), 16);
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(sum, zero), zero);
        out[i] = RAS_pixel(_mm_cvtsi128_si32(bytes));
    }
}

#else

void RAS_SampleBilinearRow(const RAS_SampleWindow& w, int64_t s, int64_t step, int64_t t, int n, RAS_pixel* out) {
    RAS_SampleBilinearRowRef(w, s, step, t, n, out);
}

#endif
