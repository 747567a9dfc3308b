// The window makers with no caller in the engine, each against its formula.
#include "toolkit/Window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>

namespace {

constexpr double kPi = 3.141592653589793;

// Symmetric Hann value for sample i of n, from 0 at both ends to 1 in the middle. For n=3, i=0,1,2
// give 0, 1, 0. The n==1 branch returns 1 so that n-1 is never used as a divisor.
double Hann(int i, int n) {
    return n == 1 ? 1.0 : 0.5 * (1 - std::cos(2 * kPi * i / (n - 1)));
}

// Sums over the whole window, kept per size: the formulas are evaluated
// sample by sample.
double HannSum(int n) {
    // The cache is static, so it lasts across every parameterised case and size, and each n is
    // summed only once.
    static std::map<int, double> sums;
    auto it = sums.find(n);
    if (it != sums.end()) return it->second;
    double s = 0;
    for (int i = 0; i < n; ++i) s += Hann(i, n);
    return sums[n] = s;
}

// Sum of the squares of the normalised Hann values (Hann times 2 over the window's sum). The
// NormSquareHanning formula divides by this sum.
double NormSquareDivisor(int n) {
    static std::map<int, double> sums;
    auto it = sums.find(n);
    if (it != sums.end()) return it->second;
    double s = 0;
    for (int i = 0; i < n; ++i) {
        const double v = Hann(i, n) * 2 / HannSum(n);
        s += v * v;
    }
    return sums[n] = s;
}

struct ShapeCase {
    std::string name;
    std::function<void(int, KIT_TypedBuf<double>&)> make;
    std::function<double(int i, int n)> formula;
};

class WindowShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(WindowShapes, FollowTheirFormulaAtSeveralSizes) {
    const ShapeCase& c = GetParam();
    // 1 takes the single-sample branch of each formula, 8 and 9 give even and odd lengths, and
    // 1025 gives a long window.
    for (int n : {1, 3, 8, 9, 64, 1025}) {
        KIT_TypedBuf<double> w;
        c.make(n, w);
        ASSERT_EQ(w.GetSize(), n) << c.name;
        // The tolerance is 1e-14 absolute for values up to 1, and 1e-14 relative to the expected
        // value above 1.
        for (int i = 0; i < n; ++i)
            ASSERT_NEAR(w[i], c.formula(i, n), 1e-14 * std::max(1.0, std::fabs(c.formula(i, n))))
                << c.name << " n=" << n << " i=" << i;
    }
    for (int n : {0, -2}) {
        KIT_TypedBuf<double> w;
        // The buffer holds 4 values beforehand, so a size of 0 shows that the maker emptied it
        // rather than leaving it untouched.
        w.Resize(4);
        c.make(n, w);
        EXPECT_EQ(w.GetSize(), 0) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Makers, WindowShapes,
    ::testing::Values(
        ShapeCase{"RootHanning", Window::MakeRootHanning,
                  [](int i, int n) { return std::sqrt(Hann(i, n)); }},
        ShapeCase{"HalfRootHanning", Window::MakeHalfRootHanning,
                  [](int i, int n) { return 0.5 * std::sqrt(Hann(i, n)); }},
        ShapeCase{"FourthRootHanning", Window::MakeFourthRootHanning,
                  [](int i, int n) { return std::pow(Hann(i, n), 0.25); }},
        ShapeCase{"NormHanning", Window::MakeNormHanning,
                  [](int i, int n) { return Hann(i, n) * 2 / HannSum(n); }},
        ShapeCase{"NormSquareHanning", Window::MakeNormSquareHanning,
                  [](int i, int n) { return Hann(i, n) * 2 / HannSum(n) / NormSquareDivisor(n); }},
        ShapeCase{"Triangular", Window::MakeTriangular,
                  [](int i, int n) {
                      const int h = n / 2;
                      // For n=1, h is 0 and the single value is 1. For n=8, h=4, so i=0 gives 0,
                      // i=4 gives (8-4)/4=1 and i=7 gives 1/4.
                      return h == 0 ? 1.0 : (i < h ? i : n - i) / static_cast<double>(h);
                  }},
        ShapeCase{"Gaussian",
                  [](int n, KIT_TypedBuf<double>& w) { Window::MakeGaussian(n, w, 1.5); },
                  [](int i, int n) {
                      // x runs from -4 at i=0 to 0 at i=n/2. The value is a normal density of
                      // width 1.5, divided by 1.5·√(2π).
                      const double x = 4 * (2.0 * i / n - 1);
                      return std::exp(-x * x / (2 * 1.5 * 1.5)) / (1.5 * std::sqrt(2 * kPi));
                  }},
        ShapeCase{"CenteredGaussian",
                  [](int n, KIT_TypedBuf<double>& w) { Window::MakeCenteredGaussian(n, w, 0.1); },
                  [](int i, int n) {
                      // b is measured from the centre (n-1)/2 in units of 2·n·0.1. For n=9 the
                      // centre is 4, so i=0 gives b=-4/1.8.
                      const double b = (i - (n - 1) / 2.0) / (2.0 * n * 0.1);
                      return std::exp(-b * b);
                  }}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return info.param.name; });

TEST(WindowShapes, Hanning2DIsRadialAroundTheCentre) {
    for (int n : {1, 4, 7}) {
        KIT_TypedBuf<double> w;
        Window::MakeHanning2D(n, w);
        ASSERT_EQ(w.GetSize(), n * n);
        const int h = n / 2;
        for (int row = 0; row < n; ++row) {
            for (int col = 0; col < n; ++col) {
                const double r = row - h, c = col - h;
                // For n=1, h is 0, so d is 0 and the expected value is 0.5·(1-cos π)=1.
                const double d = h == 0 ? 0 : std::sqrt((r * r + c * c) / std::sqrt(2.0 * h * h));
                EXPECT_NEAR(w[row * n + col], 0.5 * (1 - std::cos(kPi * (1 - d))), 1e-15)
                    << n << " " << row << " " << col;
            }
        }
        // At the centre r=c=0, so d=0 and cos π=-1, which makes the value exactly 1.
        EXPECT_EQ(w[h * n + h], 1.0) << "peak at the centre";
    }
    KIT_TypedBuf<double> w;
    // 50000·50000 is larger than the largest 32-bit int, and the maker must return an empty
    // buffer.
    Window::MakeHanning2D(50000, w); // 2.5e9 values: refused, not overflowed
    EXPECT_EQ(w.GetSize(), 0);
}

TEST(WindowShapes, GaussiansGiveNZerosForAWidthThatIsNotPositive) {
    // Zero, negative, NaN and infinite widths are all expected to give n zeros.
    for (double sigma : {0.0, -1.0, std::nan(""), HUGE_VAL}) {
        // Filled beforehand: the n values must be written, not left over.
        KIT_TypedBuf<double> a, b;
        // A prefill of 3 values of 7 fails the test if the maker keeps the old length or leaves
        // any old value.
        Window::MakeConstWindow(3, a, 7.0);
        Window::MakeConstWindow(3, b, 7.0);
        Window::MakeGaussian(8, a, sigma);
        Window::MakeCenteredGaussian(8, b, sigma);
        ASSERT_EQ(a.GetSize(), 8) << sigma;
        ASSERT_EQ(b.GetSize(), 8) << sigma;
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(a[i], 0.0) << sigma << " " << i;
            EXPECT_EQ(b[i], 0.0) << sigma << " " << i;
        }
    }
    // These expected values match a normal density with the first argument as the width and the
    // second as the offset. 2.5066282746310002 is √(2π).
    EXPECT_DOUBLE_EQ(Window::GaussianValue(2.0, 0.0), 1 / (2.0 * 2.5066282746310002));
    EXPECT_DOUBLE_EQ(Window::GaussianValue(1.0, 1.0), std::exp(-0.5) / 2.5066282746310002);
}

TEST(WindowShapes, ApplyWindowNeedsEqualLengths) {
    KIT_TypedBuf<double> w, buf;
    Window::MakeConstWindow(3, w, 2.0);
    Window::MakeConstWindow(3, buf, 1.5);
    // The lengths are equal, so ApplyWindow multiplies sample by sample: 1.5·2 gives 3.
    Window::ApplyWindow(w, buf);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(buf[i], 3.0);
    Window::MakeConstWindow(4, buf, 1.5);
    // The buffer has 4 values and the window 3, so every value must stay 1.5.
    Window::ApplyWindow(w, buf);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(buf[i], 1.5);
}

} // namespace
