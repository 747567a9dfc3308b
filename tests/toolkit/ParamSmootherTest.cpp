/*
 * Checks the one-pole smoother. After the first Update, each step moves the value by 1 - c of its
 * gap to the target. Once a step falls under 10^-precision, the value snaps exactly onto the
 * target and reports stable. Also covered are the phase before the first Update, in which a new
 * target moves the value at once, Reset and ResetToValue, extreme precisions and non-finite
 * targets.
 */
#include "toolkit/ParamSmoother.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct SettleCase {
    double coeff;
    int precision;
    double from, to;
    int steps; // Update calls until IsStable, counted by hand from c^(k-1)(1-c)|to-from|
};

class ParamSmootherSettle : public ::testing::TestWithParam<SettleCase> {};

TEST_P(ParamSmootherSettle, FollowsTheOnePoleCurveAndSnapsOntoTheTarget) {
    const SettleCase& c = GetParam();
    ParamSmoother s(c.from, c.coeff, c.precision);
    s.Update(); // ends the phase in which a target moves the value at once
    s.SetTargetValue(c.to);
    int k = 0;
    // The cap keeps a smoother that never settles from looping forever.
    for (bool stable = false; !stable && k < 100000;) {
        s.Update();
        ++k;
        stable = s.IsStable();
        if (!stable) {
            // After k steps, the gap to the target has shrunk by c^k.
            const double want = c.to + (c.from - c.to) * std::pow(c.coeff, k);
            ASSERT_NEAR(s.GetCurrentValue(), want, 1e-9 * std::fabs(c.to - c.from)) << "step " << k;
        }
    }
    EXPECT_EQ(k, c.steps);
    EXPECT_EQ(s.GetCurrentValue(), c.to); // exactly, not within rounding
    s.Update();
    EXPECT_TRUE(s.IsStable());
    EXPECT_EQ(s.GetCurrentValue(), c.to);
}

// For c = 0.5 and precision 3, the tenth step is 0.5^10 = 0.000977, the first under 0.001, so it
// settles after 10 updates. For c = 0, the first step covers the whole gap of 10, and the second
// step, of size 0, is the one that settles, giving 2.
INSTANTIATE_TEST_SUITE_P(Cases, ParamSmootherSettle,
                         ::testing::Values(SettleCase{0.9, 10, 0, 1, 198},
                                           SettleCase{0.5, 3, 0, 1, 10},
                                           SettleCase{0.99, 6, -60, 0, 1325},
                                           SettleCase{0.9, 10, -60, -20, 233},
                                           SettleCase{0.0, 10, 5, -5, 2}));

// The threshold 10^-precision at the ends of the int range: every step is
// within 10^2147483648 (it snaps at once), none is within 10^-2147483647.
TEST(ParamSmoother, ExtremePrecisionsSnapAlwaysOrNever) {
    ParamSmoother coarse(0.0, 0.9, std::numeric_limits<int>::min());
    coarse.Update();
    coarse.SetTargetValue(1.0);
    coarse.Update();
    EXPECT_TRUE(coarse.IsStable());
    EXPECT_EQ(coarse.GetCurrentValue(), 1.0);

    ParamSmoother fine(0.0, 0.9, std::numeric_limits<int>::max());
    fine.Update();
    fine.SetTargetValue(1.0);
    fine.Update();
    EXPECT_FALSE(fine.IsStable());
    // Not snapped, so the first step gives 0 + 0.1 * (1 - 0) = 0.1.
    EXPECT_NEAR(fine.GetCurrentValue(), 0.1, 1e-15);
}

TEST(ParamSmoother, FirstStepFromZeroToOneGivesOneTenth) {
    ParamSmoother s(0.0, 0.9, 10);
    s.Update(); // ends the first-pending phase
    s.SetTargetValue(1.0);
    s.Update();
    EXPECT_DOUBLE_EQ(s.GetCurrentValue(), 0.1);
    EXPECT_FALSE(s.IsStable());
}

TEST(ParamSmoother, ConstantInputStaysExact) {
    // -60 is the meter's floor: a smoother fed it every step must never
    // drift off it by rounding.
    for (double v : {-60.0, 0.1, 1e-300, 12345.678}) {
        ParamSmoother s(v, 0.9, 10);
        for (int i = 0; i < 1000; ++i) {
            s.SetTargetValue(v);
            s.Update();
            ASSERT_EQ(s.GetCurrentValue(), v);
            ASSERT_TRUE(s.IsStable());
        }
    }
}

TEST(ParamSmoother, DefaultConstructedJumpsToTheTargetOnItsFirstStep) {
    ParamSmoother s;
    EXPECT_EQ(s.GetCurrentValue(), 0.0);
    s.SetTargetValue(7.0);
    s.Update();
    EXPECT_EQ(s.GetCurrentValue(), 7.0);
    s.SetTargetValue(8.0);
    s.Update();
    // 7.1 = 7 + 0.1 * (8 - 7), which shows a default coefficient of 0.9.
    EXPECT_DOUBLE_EQ(s.GetCurrentValue(), 7.1);

    // Reset returns to that state, keeping the coefficient.
    s.SetSmoothCoeff(0.5);
    s.Reset();
    EXPECT_EQ(s.GetCurrentValue(), 0.0);
    EXPECT_FALSE(s.IsStable());
    s.SetTargetValue(4.0);
    s.Update();
    EXPECT_EQ(s.GetCurrentValue(), 4.0);
    s.SetTargetValue(6.0);
    s.Update();
    // 5 = 4 + 0.5 * (6 - 4).
    EXPECT_EQ(s.GetCurrentValue(), 5.0);
}

TEST(ParamSmoother, TargetMovesTheValueOnlyUntilTheFirstStep) {
    ParamSmoother s(0.0, 0.9, 10);
    s.Update();
    s.ResetToValue(-60.0);
    s.SetTargetValue(-10.0);
    // ResetToValue reopens the phase in which a target moves the value at once.
    EXPECT_EQ(s.GetCurrentValue(), -10.0);
    s.Update();
    s.SetTargetValue(-20.0);
    EXPECT_EQ(s.GetCurrentValue(), -10.0);
    s.Update();
    // -11 = -10 + 0.1 * (-20 - -10).
    EXPECT_DOUBLE_EQ(s.GetCurrentValue(), -11.0);
}

TEST(ParamSmoother, NonFiniteTargetsAreIgnored) {
    ParamSmoother s(-60.0, 0.9, 10);
    s.Update();
    s.SetTargetValue(0.0);
    for (double bad :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
          -std::numeric_limits<double>::infinity()}) {
        s.SetTargetValue(bad);
        EXPECT_EQ(s.GetTargetValue(), 0.0);
    }
    s.Update();
    // Only the target 0 counts: -60 + 0.1 * (0 - -60) = -54.
    EXPECT_DOUBLE_EQ(s.GetCurrentValue(), -54.0);
}

} // namespace
