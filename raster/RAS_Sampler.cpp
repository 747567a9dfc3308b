#include "raster/RAS_Sampler.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void RAS_SampleBilinearRowRef(const RAS_SampleWindow& w, int64_t s, int64_t step, int64_t t, int n,
                              RAS_pixel* out) {
    for (int i = 0; i < n; ++i, s += step) RAS_SampleBilinear(w, s, t, out + i);
}

#if defined(__SSE2__)

namespace {

// Pixel p and its right neighbour as 16-bit lanes b b' g g' r r' a a'.
inline __m128i Pair(const RAS_pixel* p) {
    const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    return _mm_unpacklo_epi8(_mm_unpacklo_epi8(v, _mm_srli_si128(v, 4)), _mm_setzero_si128());
}

// Weights of up to four pixels, one per 32-bit lane, as the factor pairs of
// the top taps (w00, w10) and the bottom taps (w01, w11). pmaddwd takes
// signed 16-bit factors, so each weight (up to 65536) is split into w >> 7
// (up to 512) and w & 127; 128 x sum(c x high) + sum(c x low) is the exact
// product sum.
struct Factors {
    __m128i topHigh, topLow, bottomHigh, bottomLow;
};

inline Factors FactorsOf(__m128i fx, __m128i fy) {
    const __m128i k127 = _mm_set1_epi32(127);
    // fx, fy < 65536 in the low halves of the lanes: mulhi is (fx x fy) >> 16.
    const __m128i w11 = _mm_mulhi_epu16(fx, fy);
    const __m128i w10 = _mm_sub_epi32(fx, w11), w01 = _mm_sub_epi32(fy, w11);
    const __m128i w00 =
        _mm_add_epi32(_mm_sub_epi32(_mm_sub_epi32(_mm_set1_epi32(65536), fx), fy), w11);
    const auto pairOf = [](__m128i left, __m128i right) {
        return _mm_or_si128(left, _mm_slli_epi32(right, 16));
    };
    return {pairOf(_mm_srli_epi32(w00, 7), _mm_srli_epi32(w10, 7)),
            pairOf(_mm_and_si128(w00, k127), _mm_and_si128(w10, k127)),
            pairOf(_mm_srli_epi32(w01, 7), _mm_srli_epi32(w11, 7)),
            pairOf(_mm_and_si128(w01, k127), _mm_and_si128(w11, k127))};
}

// The mix of lane k's pixel at x: channel sums >> 16 in 32-bit lanes.
template <int k>
inline __m128i Mix(const RAS_pixel* top, const RAS_pixel* below, int64_t x, const Factors& f) {
    const __m128i upper = Pair(top + x), lower = Pair(below + x);
    const auto lane = [](__m128i v) { return _mm_shuffle_epi32(v, k * 0x55); };
    const __m128i high = _mm_add_epi32(_mm_madd_epi16(upper, lane(f.topHigh)),
                                       _mm_madd_epi16(lower, lane(f.bottomHigh)));
    const __m128i low = _mm_add_epi32(_mm_madd_epi16(upper, lane(f.topLow)),
                                      _mm_madd_epi16(lower, lane(f.bottomLow)));
    return _mm_srli_epi32(_mm_add_epi32(_mm_slli_epi32(high, 7), low), 16);
}

} // namespace

// Four samples a step when all four have a right neighbour; the others (the
// last column, the last row) through the reference sampler.
void RAS_SampleBilinearRow(const RAS_SampleWindow& w, int64_t s, int64_t step, int64_t t, int n,
                           RAS_pixel* out) {
    const int64_t y = t >> 16;
    if (y >= w.S - 1) {
        RAS_SampleBilinearRowRef(w, s, step, t, n, out);
        return;
    }
    const RAS_pixel* top = w.row(y);
    const RAS_pixel* below = top + w.rowStep;
    const __m128i fy = _mm_set1_epi32(int(t & 0xffff));
    const int64_t lastInside = w.R - 1; // columns below this have a right neighbour
    int i = 0;
    for (; i + 4 <= n; i += 4, s += 4 * step) {
        const int64_t x0 = s >> 16, x1 = (s + step) >> 16, x2 = (s + 2 * step) >> 16,
                      x3 = (s + 3 * step) >> 16;
        if (x0 >= lastInside || x3 >= lastInside) {
            RAS_SampleBilinearRowRef(w, s, step, t, 4, out + i);
            continue;
        }
        const auto fraction = [](int64_t v) { return int(v & 0xffff); };
        const __m128i fx = _mm_set_epi32(fraction(s + 3 * step), fraction(s + 2 * step),
                                         fraction(s + step), fraction(s));
        const Factors f = FactorsOf(fx, fy);
        const __m128i low = _mm_packs_epi32(Mix<0>(top, below, x0, f), Mix<1>(top, below, x1, f));
        const __m128i high = _mm_packs_epi32(Mix<2>(top, below, x2, f), Mix<3>(top, below, x3, f));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(low, high));
    }
    RAS_SampleBilinearRowRef(w, s, step, t, n - i, out + i);
}

#else

void RAS_SampleBilinearRow(const RAS_SampleWindow& w, int64_t s, int64_t step, int64_t t, int n,
                           RAS_pixel* out) {
    RAS_SampleBilinearRowRef(w, s, step, t, n, out);
}

#endif
