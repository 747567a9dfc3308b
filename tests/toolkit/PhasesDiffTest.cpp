/*
 * Checks the stereo phase corrector. It unwraps both channels and, once it holds a previous frame,
 * moves left up and right down by half the change in their per-bin phase difference. Reset drops
 * the stored frame, and channels of unequal length are left untouched.
 */
#include "toolkit/PhasesDiff.h"

#include "tests/toolkit/DspTestBuffers.h"
#include "toolkit/DspUtilsSpectrum.h"

#include <gtest/gtest.h>

namespace {

using dsptest::FromVector;
using dsptest::Values;

TEST(PhasesDiff, ShiftsBothChannelsByHalfTheChangeOfTheirDifference) {
    PhasesDiff corrector;
    KIT_TypedBuf<double> left = FromVector({0.5, 1.0}), right = FromVector({0.25, 0.5});
    corrector.Process(left, right); // no stored frame: only unwrapped
    EXPECT_EQ(Values(left), (std::vector<double>{0.5, 1.0}));

    // Differences: previous 0.25 and 0.5, current 0.75 and 0.25.
    left = FromVector({1.0, 1.5});
    right = FromVector({0.25, 1.25});
    KIT_TypedBuf<double> wantLeft, wantRight;
    wantLeft.CopyFrom(left);
    wantRight.CopyFrom(right);
    DspUtils::UnwrapPhases(wantLeft);
    DspUtils::UnwrapPhases(wantRight);
    corrector.Process(left, right);
    // For bin 0, 0.75 / 2 - 0.25 / 2 = 0.25 is added to left and taken from right.
    const double c[2] = {0.75 / 2 - 0.25 / 2, 0.25 / 2 - 0.5 / 2};
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(left[i], wantLeft[i] + c[i], 1e-12) << i;
        EXPECT_NEAR(right[i], wantRight[i] - c[i], 1e-12) << i;
    }
}

TEST(PhasesDiff, ResetAndMismatchedCountsChangeNothing) {
    PhasesDiff corrector;
    KIT_TypedBuf<double> left = FromVector({0.5}), right = FromVector({0.1});
    corrector.Process(left, right);
    corrector.Reset();
    left = FromVector({1.5});
    right = FromVector({0.1});
    corrector.Process(left, right);
    EXPECT_EQ(Values(left), std::vector<double>{1.5}) << "no frame after the reset";

    KIT_TypedBuf<double> a = FromVector({-1.0, 2.0}), b = FromVector({0.0});
    // Two bins against one.
    corrector.Process(a, b);
    EXPECT_EQ(Values(a), (std::vector<double>{-1.0, 2.0})) << "not even unwrapped";
}

} // namespace
