/*
 * Checks how StereoDisplay turns spectra into plotted points. MagnPhaseToPoints maps each
 * magnitude and phase to an x and y pair. StereoToPoints first reduces left and right complex
 * spectra to one level and one phase per bin, then applies the same mapping, so the second test
 * uses the first function as its reference.
 */
#include "toolkit/StereoDisplay.h"

#include "tests/toolkit/DspTestBuffers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using dsptest::FromVector;

constexpr double kPi = 3.14159265358979323846;

// Radius: (dB(m) + 120) / 120 with dB = 20 log10; angle: phase + pi / 2,
// folded into y >= 0.
TEST(StereoDisplay, MagnitudeAndPhaseBecomeFoldedPolarPoints) {
    const KIT_TypedBuf<double> magns = FromVector({1.0, 1e-3, 0.0, 1.0});
    const KIT_TypedBuf<double> phases = FromVector({0.0, kPi / 2, 1.0, -kPi / 2 + 0.3});
    KIT_TypedBuf<double> xs, ys;
    StereoDisplay::MagnPhaseToPoints(magns, phases, xs, ys);
    ASSERT_EQ(xs.GetSize(), 4);
    ASSERT_EQ(ys.GetSize(), 4);
    for (int i = 0; i < 4; ++i) {
        // Magnitude 0 takes the -120 dB floor, so its radius is 0, while 1e-3 is -60 dB, so its
        // radius is 0.5.
        const double db = magns[i] > 1e-15 ? 20 * std::log10(magns[i]) : -120.0;
        const double r = (std::max(db, -120.0) + 120) / 120;
        const double a = phases[i] + kPi / 2;
        EXPECT_NEAR(xs[i], r * std::cos(a), 1e-9) << i;
        // The fabs is the fold. Whatever the sign of the sine, y must not be negative.
        EXPECT_NEAR(ys[i], std::fabs(r * std::sin(a)), 1e-9) << i;
        EXPECT_GE(ys[i], 0.0);
    }
    KIT_TypedBuf<double> shortPhases = FromVector({0.0});
    xs.Resize(0);
    // xs was emptied just before, so a size of 0 shows that a phase buffer shorter than the
    // magnitudes writes no points.
    StereoDisplay::MagnPhaseToPoints(magns, shortPhases, xs, ys);
    EXPECT_EQ(xs.GetSize(), 0);
}

TEST(StereoDisplay, StereoSpectraUseTheMeanLevelAndThePhaseDifference) {
    KIT_TypedBuf<ComplexValue> left, right;
    left.Resize(2);
    right.Resize(2);
    left[0] = {0.0, 1.0};   // |1|, phase pi / 2
    right[0] = {0.5, 0.0};  // |0.5|, phase 0
    left[1] = {-1.0, 0.0};  // phase pi
    right[1] = {0.0, -1.0}; // phase -pi / 2: difference 3 pi / 2 wraps to -pi / 2
    KIT_TypedBuf<double> xs, ys, wantX, wantY;
    StereoDisplay::StereoToPoints(left, right, xs, ys);
    // The expected level is the mean of the two magnitudes, (1 + 0.5) / 2 = 0.75, and the phase is
    // left minus right, pi / 2 - 0 = pi / 2.
    StereoDisplay::MagnPhaseToPoints(FromVector({0.75, 1.0}), FromVector({kPi / 2, -kPi / 2}),
                                     wantX, wantY);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(xs[i], wantX[i], 1e-12) << i;
        EXPECT_NEAR(ys[i], wantY[i], 1e-12) << i;
    }
}

} // namespace
