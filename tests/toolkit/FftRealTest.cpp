/*
 * The real FFT takes n real samples packed as n/2 complex pairs and is compared with a complex FFT
 * of the same samples, or with a direct long-double sum for sizes the complex transform won't
 * take. In its output, slot 0 holds bin 0 in re and the Nyquist bin n/2 in im, and bins 1..m-1 sit
 * in the permuted order of an m-point transform. The inverse gives back n times the samples.
 * Further checks cover refused sizes, a null buffer, and the complex multiply helpers against
 * std::complex, including aliased and odd-count calls.
 */
#include "toolkit/Fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace {

// Seeded uniform samples in [-1, 1), so every run sees the same data.
std::vector<double> RandomReal(int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<double> x(static_cast<size_t>(n));
    for (double& v : x) v = u(rng);
    return x;
}

class FftRealSizes : public ::testing::TestWithParam<int> {};

// The real transform against the complex one of the same samples (imaginary
// parts zero): bins 0..n/2 agree, in the documented layout.
TEST_P(FftRealSizes, MatchesTheComplexTransform) {
    const int n = GetParam(), m = n / 2;
    // The seed depends on n, so each size gets its own samples.
    const std::vector<double> x = RandomReal(n, 7u + n);
    std::vector<ComplexValue> full(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) full[i] = {x[i], 0.0};
    // Beyond 32768 the complex transform has no size: use a direct sum for
    // a few bins there.
    const bool direct = n > 32768;
    if (!direct) FftComplex(full.data(), n, 0);
    auto bin = [&](int k) -> ComplexValue {
        // The complex transform leaves bins permuted, and FftPermuteIndex(n, k) gives the slot of
        // bin k.
        if (!direct) return full[FftPermuteIndex(n, k)];
        // The direct sum accumulates in long double so its own rounding stays small next to the
        // 1e-12 * n tolerance.
        std::complex<long double> acc = 0;
        for (int t = 0; t < n; ++t)
            acc += std::polar(static_cast<long double>(x[t]),
                              -2 * 3.141592653589793238462643383279502884L * k * t / n);
        return {static_cast<double>(acc.real()), static_cast<double>(acc.imag())};
    };

    std::vector<ComplexValue> packed(static_cast<size_t>(m));
    // Even samples go to re and odd ones to im, the packed input FftReal expects.
    for (int i = 0; i < m; ++i) packed[i] = {x[2 * i], x[2 * i + 1]};
    FftReal(packed.data(), n, 0);

    // The tolerance grows with size: for n = 64 it is 6.4e-11.
    const double tol = 1e-12 * n;
    EXPECT_NEAR(packed[0].re, bin(0).re, tol);
    EXPECT_NEAR(packed[0].im, bin(m).re, tol) << "Nyquist bin in slot 0";
    // Each direct bin costs n terms, so only a few are checked: for n = 65536, m = 32768 and the
    // step is 4681, giving bins 1, 4682, ... up to 28087.
    const int step = direct ? m / 7 : 1;
    for (int k = 1; k < m; k += step) {
        const ComplexValue got = m >= 2 ? packed[FftPermuteIndex(m, k)] : packed[0];
        ASSERT_NEAR(got.re, bin(k).re, tol) << "bin " << k;
        ASSERT_NEAR(got.im, bin(k).im, tol) << "bin " << k;
    }

    // The inverse takes that layout back to n times the samples.
    FftReal(packed.data(), n, 1);
    // Input slots come back scaled by n, so the inverse does not normalise.
    for (int i = 0; i < m; ++i) {
        ASSERT_NEAR(packed[i].re, n * x[2 * i], tol) << i;
        ASSERT_NEAR(packed[i].im, n * x[2 * i + 1], tol) << i;
    }
}

// The size 2 leaves only slot 0 to check, and 65536 goes through the direct sum.
INSTANTIATE_TEST_SUITE_P(PowersOfTwo, FftRealSizes,
                         ::testing::Values(2, 4, 8, 16, 64, 512, 4096, 32768, 65536));

TEST(FftReal, OtherSizesLeaveTheDataUnchanged) {
    // Zero, one, non-powers of two and 131072 are all refused, so the four values must stay as
    // set.
    for (int n : {0, 1, 3, 6, 131072}) {
        std::vector<ComplexValue> d(4, ComplexValue{0.5, -0.5});
        FftReal(d.data(), n, 0);
        for (const ComplexValue& v : d) {
            EXPECT_EQ(v.re, 0.5) << n;
            EXPECT_EQ(v.im, -0.5) << n;
        }
    }
    FftReal(nullptr, 8, 0);
}

// Each product form against std::complex, including the aliased forms.
TEST(FftComplexMul, FormsMatchComplexArithmetic) {
    // n counts doubles, interleaved as re, im: five complex values.
    const int n = 10; // five complex values
    const std::vector<double> a = RandomReal(n, 1), b = RandomReal(n, 2), c = RandomReal(n, 3);
    auto product = [&](int i) {
        return std::complex<double>(a[i], a[i + 1]) * std::complex<double>(b[i], b[i + 1]);
    };
    std::vector<double> out(n), inPlace = a, acc = c;
    FftComplexMul(out.data(), a.data(), b.data(), n);
    FftComplexMul(inPlace.data(), b.data(), n);
    FftComplexMulAcc(acc.data(), a.data(), b.data(), n);
    for (int i = 0; i < n; i += 2) {
        const std::complex<double> p = product(i);
        EXPECT_NEAR(out[i], p.real(), 1e-15);
        EXPECT_NEAR(out[i + 1], p.imag(), 1e-15);
        // The in-place form must round exactly like the three-pointer form.
        EXPECT_EQ(inPlace[i], out[i]);
        EXPECT_EQ(inPlace[i + 1], out[i + 1]);
        EXPECT_NEAR(acc[i], c[i] + p.real(), 1e-15);
        EXPECT_NEAR(acc[i + 1], c[i + 1] + p.imag(), 1e-15);
    }
    // Squaring in place: the output is also both inputs.
    std::vector<double> sq = {3, 4};
    // (3 + 4i)^2 = 9 - 16 + 24i = -7 + 24i, with one buffer as output and both inputs.
    FftComplexMul(sq.data(), sq.data(), sq.data(), 2);
    EXPECT_EQ(sq, (std::vector<double>{-7, 24}));
    // Odd counts are refused.
    std::vector<double> odd = {1, 2, 3};
    FftComplexMul(odd.data(), odd.data(), 3);
    FftComplexMulAcc(odd.data(), a.data(), b.data(), 3);
    EXPECT_EQ(odd, (std::vector<double>{1, 2, 3}));
}

} // namespace
