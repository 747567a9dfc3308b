#include "toolkit/SincDot.h"

#include "toolkit/FftKernels.h"

#include <emmintrin.h>
#include <immintrin.h>

// The reference's products and sums stay separate roundings even where the
// build targets a processor with fused multiply-add (GCC keeps them apart in
// standard C++ mode; Clang would fuse them by default).
#if defined(__clang__)
#pragma clang fp contract(off)
#endif

namespace sincdot {
namespace {

constexpr int kLanes = 16;

// Asked once at start-up, so that no call waits on a first-use guard.
const bool kAvx2 = fftdetail::Avx2Usable();

// The taps past the last whole group of sixteen go into their running sums,
// then the sums are combined in the documented order. Inlined into each
// path, so that the AVX2 one never calls into code of the other encoding.
inline __attribute__((always_inline)) double
Finish(double s[kLanes], const double* slice, const double* in, int from, int taps, int stride) {
    for (int j = from; j < taps; ++j) s[j % kLanes] += slice[j] * in[static_cast<long>(j) * stride];
    double t[4];
    for (int m = 0; m < 4; ++m) t[m] = (s[m] + s[m + 8]) + (s[m + 4] + s[m + 12]);
    return (t[0] + t[2]) + (t[1] + t[3]);
}

// Finish's combination in registers, for taps in whole groups of sixteen
// (reading stored sums back would stall on the stores): the pairs hold sums
// (0, 1), (2, 3) .. (14, 15).
inline double Reduce(const __m128d s[kLanes / 2]) {
    const __m128d t01 = _mm_add_pd(_mm_add_pd(s[0], s[4]), _mm_add_pd(s[2], s[6]));
    const __m128d t23 = _mm_add_pd(_mm_add_pd(s[1], s[5]), _mm_add_pd(s[3], s[7]));
    const __m128d u = _mm_add_pd(t01, t23); // (t0 + t2, t1 + t3)
    return _mm_cvtsd_f64(_mm_add_sd(u, _mm_unpackhi_pd(u, u)));
}

} // namespace

Pair DotPairSse2(const double* sliceA, const double* sliceB, const double* in, int taps) {
    __m128d a[kLanes / 2], b[kLanes / 2];
    for (int m = 0; m < kLanes / 2; ++m) a[m] = b[m] = _mm_setzero_pd();
    int j = 0;
    for (; j + kLanes <= taps; j += kLanes) {
        for (int m = 0; m < kLanes / 2; ++m) {
            const __m128d x = _mm_loadu_pd(in + j + 2 * m);
            a[m] = _mm_add_pd(a[m], _mm_mul_pd(_mm_loadu_pd(sliceA + j + 2 * m), x));
            b[m] = _mm_add_pd(b[m], _mm_mul_pd(_mm_loadu_pd(sliceB + j + 2 * m), x));
        }
    }
    if (j == taps) return {Reduce(a), Reduce(b)};
    double sa[kLanes], sb[kLanes];
    for (int m = 0; m < kLanes / 2; ++m) {
        _mm_storeu_pd(sa + 2 * m, a[m]);
        _mm_storeu_pd(sb + 2 * m, b[m]);
    }
    return {Finish(sa, sliceA, in, j, taps, 1), Finish(sb, sliceB, in, j, taps, 1)};
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The same in 256-bit registers: sums (0..3), (4..7), (8..11), (12..15).
__attribute__((target("avx2"))) inline double Reduce(const __m256d s[kLanes / 4]) {
    const __m256d t = _mm256_add_pd(_mm256_add_pd(s[0], s[2]), _mm256_add_pd(s[1], s[3]));
    const __m128d u = _mm_add_pd(_mm256_castpd256_pd128(t), _mm256_extractf128_pd(t, 1));
    return _mm_cvtsd_f64(_mm_add_sd(u, _mm_unpackhi_pd(u, u)));
}

// Only "avx2": fused multiply-adds would round differently from the
// reference.
__attribute__((target("avx2"))) Pair DotPairAvx2(const double* sliceA, const double* sliceB,
                                                 const double* in, int taps) {
    __m256d a[kLanes / 4], b[kLanes / 4];
    for (int m = 0; m < kLanes / 4; ++m) a[m] = b[m] = _mm256_setzero_pd();
    int j = 0;
    for (; j + kLanes <= taps; j += kLanes) {
        for (int m = 0; m < kLanes / 4; ++m) {
            const __m256d x = _mm256_loadu_pd(in + j + 4 * m);
            a[m] = _mm256_add_pd(a[m], _mm256_mul_pd(_mm256_loadu_pd(sliceA + j + 4 * m), x));
            b[m] = _mm256_add_pd(b[m], _mm256_mul_pd(_mm256_loadu_pd(sliceB + j + 4 * m), x));
        }
    }
    if (j == taps) return {Reduce(a), Reduce(b)};
    double sa[kLanes], sb[kLanes];
    for (int m = 0; m < kLanes / 4; ++m) {
        _mm256_storeu_pd(sa + 4 * m, a[m]);
        _mm256_storeu_pd(sb + 4 * m, b[m]);
    }
    return {Finish(sa, sliceA, in, j, taps, 1), Finish(sb, sliceB, in, j, taps, 1)};
}
#else
Pair DotPairAvx2(const double* sliceA, const double* sliceB, const double* in, int taps) {
    return DotPairSse2(sliceA, sliceB, in, taps);
}
#endif

bool Avx2Usable() {
    return kAvx2;
}

Pair DotPair(const double* sliceA, const double* sliceB, const double* in, int taps) {
    return kAvx2 ? DotPairAvx2(sliceA, sliceB, in, taps) : DotPairSse2(sliceA, sliceB, in, taps);
}

Pair DotPairReference(const double* sliceA, const double* sliceB, const double* in, int taps,
                      int stride) {
    double sa[kLanes] = {}, sb[kLanes] = {};
    return {Finish(sa, sliceA, in, 0, taps, stride), Finish(sb, sliceB, in, 0, taps, stride)};
}

} // namespace sincdot
