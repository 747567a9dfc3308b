#pragma once
// The windowed-sinc interpolator's inner loop: the dot products of two
// neighbouring table slices with the same run of input samples.
//
// Summation order (every path, to the bit): running sum m (0..15) takes taps
// j with j mod 16 = m, in order of j; with t_m = (s_m + s_m+8) + (s_m+4 +
// s_m+12) for m = 0..3, the result is (t0 + t2) + (t1 + t3). Products and
// sums are separate roundings (no fused multiply-add), so the vector paths
// give exactly the plain reference's values. Sixteen running sums keep the
// vector paths' additions independent enough to run at the speed of their
// loads.
namespace sincdot {

struct Pair {
    double a; // sliceA . input
    double b; // sliceB . input
};

// [any thread] no allocation, no locks. sliceA and sliceB: taps values each;
// in: taps samples, consecutive. taps >= 0 (0 gives zeros). Vectorised: AVX2
// where the processor has it, SSE2 otherwise.
Pair DotPair(const double* sliceA, const double* sliceB, const double* in, int taps);

// [any thread] The two vector paths DotPair chooses between, for the tests.
// DotPairAvx2 only where Avx2Usable() says so.
Pair DotPairSse2(const double* sliceA, const double* sliceB, const double* in, int taps);
Pair DotPairAvx2(const double* sliceA, const double* sliceB, const double* in, int taps);
bool Avx2Usable();

// [any thread] The plain reference of DotPair, with samples `stride` values
// apart (stride >= 1: the channels of interleaved frames).
Pair DotPairReference(const double* sliceA, const double* sliceB, const double* in, int taps,
                      int stride);

} // namespace sincdot
