#include "toolkit/SincDot.h"

#include "toolkit/FftKernels.h"

#include <emmintrin.h>
#include <immintrin.h>

namespace sincdot {
namespace {

constexpr int kLanes = 8;

// Asked once at start-up, so that no call waits on a first-use guard.
const bool kAvx2 = fftdetail::Avx2Usable();

// The taps past the last whole group of eight go into their running sums,
// then the sums are combined in the documented order.
double Finish(double s[kLanes], const double* slice, const double* in, int from, int taps,
              int stride) {
    for (int j = from; j < taps; ++j)
        s[j % kLanes] += slice[j] * in[static_cast<long>(j) * stride];
    return ((s[0] + s[4]) + (s[2] + s[6])) + ((s[1] + s[5]) + (s[3] + s[7]));
}

} // namespace

Pair DotPairSse2(const double* sliceA, const double* sliceB, const double* in, int taps) {
    __m128d a[4], b[4];
    for (int m = 0; m < 4; ++m) a[m] = b[m] = _mm_setzero_pd();
    int j = 0;
    for (; j + kLanes <= taps; j += kLanes) {
        for (int m = 0; m < 4; ++m) {
            const __m128d x = _mm_loadu_pd(in + j + 2 * m);
            a[m] = _mm_add_pd(a[m], _mm_mul_pd(_mm_loadu_pd(sliceA + j + 2 * m), x));
            b[m] = _mm_add_pd(b[m], _mm_mul_pd(_mm_loadu_pd(sliceB + j + 2 * m), x));
        }
    }
    double sa[kLanes], sb[kLanes];
    for (int m = 0; m < 4; ++m) {
        _mm_storeu_pd(sa + 2 * m, a[m]);
        _mm_storeu_pd(sb + 2 * m, b[m]);
    }
    return {Finish(sa, sliceA, in, j, taps, 1), Finish(sb, sliceB, in, j, taps, 1)};
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Only "avx2": fused multiply-adds would round differently from the
// reference.
__attribute__((target("avx2"))) Pair DotPairAvx2(const double* sliceA, const double* sliceB,
                                                 const double* in, int taps) {
    __m256d a0 = _mm256_setzero_pd(), a1 = a0, b0 = a0, b1 = a0;
    int j = 0;
    for (; j + kLanes <= taps; j += kLanes) {
        const __m256d x0 = _mm256_loadu_pd(in + j), x1 = _mm256_loadu_pd(in + j + 4);
        a0 = _mm256_add_pd(a0, _mm256_mul_pd(_mm256_loadu_pd(sliceA + j), x0));
        a1 = _mm256_add_pd(a1, _mm256_mul_pd(_mm256_loadu_pd(sliceA + j + 4), x1));
        b0 = _mm256_add_pd(b0, _mm256_mul_pd(_mm256_loadu_pd(sliceB + j), x0));
        b1 = _mm256_add_pd(b1, _mm256_mul_pd(_mm256_loadu_pd(sliceB + j + 4), x1));
    }
    double sa[kLanes], sb[kLanes];
    _mm256_storeu_pd(sa, a0);
    _mm256_storeu_pd(sa + 4, a1);
    _mm256_storeu_pd(sb, b0);
    _mm256_storeu_pd(sb + 4, b1);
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
    return kAvx2 ? DotPairAvx2(sliceA, sliceB, in, taps)
                     : DotPairSse2(sliceA, sliceB, in, taps);
}

Pair DotPairReference(const double* sliceA, const double* sliceB, const double* in, int taps,
                      int stride) {
    double sa[kLanes] = {}, sb[kLanes] = {};
    return {Finish(sa, sliceA, in, 0, taps, stride), Finish(sb, sliceB, in, 0, taps, stride)};
}

} // namespace sincdot
