/*
 * Tests the conversions in SourceGeometry between a two-channel pair of levels and phases and a
 * source position given as a distance h and an angle theta. PlaceSource writes levels and phases
 * for a chosen position, and LocateSource recovers the position from them. LocateSources and
 * PlaceSources do the same per bin over buffers, marking bins that fail with kNoSource. The
 * round-trip test joins the two directions through PickupDistances.
 */
#include "toolkit/SourceGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace SourceGeometry;

constexpr double kPi = 3.14159265358979323846;

// Distances from a source at (h, theta) to the two pickups, by the law of
// cosines with the pickups 10 apart.
void PickupDistances(double h, double theta, double* d1, double* d2) {
    *d1 = std::sqrt(h * h + 25 - 10 * h * std::cos(theta));
    *d2 = std::sqrt(h * h + 25 + 10 * h * std::cos(theta));
}

// Placing a source and locating it again gives back its distance and angle,
// on either side of the pickups' axis.
TEST(SourceGeometry, PlaceThenLocateRoundTrips) {
    // Each pair is a distance, then an angle in radians. The angles 2.0 and 2.9 pass pi / 2, so
    // cos(theta) turns negative and d1 becomes the longer distance.
    const double places[][2] = {{20, 0.3}, {7, 1.2}, {50, 1.5}, {12, 2.0}, {30, 2.9}, {6, 0.1}};
    for (const auto& p : places) {
        double levelA = 0.4, levelB = 0.6, phaseA = 0.5, phaseB = -1.0;
        const double f = 1000.0;
        ASSERT_TRUE(PlaceSource(&levelA, &levelB, &phaseA, &phaseB, p[0], p[1], f, 1.0));
        double d1, d2;
        PickupDistances(p[0], p[1], &d1, &d2);
        // For h = 20 and theta = 0.3, d1 is about 15.29 and d2 about 24.82, so the levels split
        // 1.0 as about 0.381 and 0.619.
        EXPECT_NEAR(levelA / levelB, d1 / d2, 1e-12);
        EXPECT_NEAR(levelA + levelB, 1.0, 1e-12) << "the mean level stays";
        // std::remainder by 2 pi lets the phase difference match up to whole turns, while phaseB
        // itself must land in (-pi, pi].
        EXPECT_NEAR(std::remainder(phaseB - phaseA - 2 * kPi * f * (d2 - d1) / 340, 2 * kPi), 0,
                    1e-9);
        EXPECT_GT(phaseB, -kPi);
        EXPECT_LE(phaseB, kPi);

        double distance = -1, angle = -1;
        ASSERT_TRUE(
            LocateSource(&distance, &angle, levelA, levelB, phaseA, phaseB, 1.0, (d2 - d1) / 340))
            << p[0] << " " << p[1];
        // The tolerance scales with the distance, so the far source at 50 is held to the same
        // relative accuracy as the one at 6.
        EXPECT_NEAR(distance, p[0], 1e-6 * p[0]);
        EXPECT_NEAR(angle, p[1], 1e-6);
    }
}

TEST(SourceGeometry, LocateDegenerateAndFailingCases) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each case gives the levels, the spacing and frequency arguments, whether LocateSource
    // succeeds, and the outputs expected afterwards. The value 7 means the outputs are left as
    // they were.
    struct Case {
        const char* what;
        double a, b, spacing, frequency;
        bool ok;
        double distance, angle;
    } cases[] = {
        {"no spacing", 0.2, 0.5, 1e-9, 1.0, true, 0, 0},
        {"silent channel", 0.0, 0.5, 1.0, 1.0, true, 0, 0},
        {"equal levels", 0.5, 0.5, 1.0, 1.0, true, 0, 0},
        {"no triangle: h2 < 0", 0.1, 0.2, 1.0, 0.001 / 340, false, 7, 7},
        {"cosine out of range", 0.1, 0.9, 1.0, 1.0 / 340, false, 7, 7},
        {"NaN level", nan, 0.5, 1.0, 1.0, false, 7, 7},
        {"infinite frequency", 0.2, 0.5, 1.0, INFINITY, false, 7, 7},
    };
    for (const Case& c : cases) {
        // Outputs start at 7. The degenerate cases that succeed must overwrite them with 0 and 0,
        // while a refusal must leave them untouched.
        double distance = 7, angle = 7;
        EXPECT_EQ(LocateSource(&distance, &angle, c.a, c.b, 0, 0, c.spacing, c.frequency), c.ok)
            << c.what;
        EXPECT_EQ(distance, c.distance) << c.what;
        EXPECT_EQ(angle, c.angle) << c.what;
    }
}

TEST(SourceGeometry, PlaceWithoutSpacingTakesTheMeanAndRefusesNonFinite) {
    double a = 0.2, b = 0.6, pa = 0.1, pb = 0.2;
    // A spacing of 0 sets both levels to their mean, (0.2 + 0.6) / 2 = 0.4, and leaves the phase
    // alone.
    ASSERT_TRUE(PlaceSource(&a, &b, &pa, &pb, 10, 1, 100, 0.0));
    EXPECT_DOUBLE_EQ(a, 0.4);
    EXPECT_DOUBLE_EQ(b, 0.4);
    EXPECT_EQ(pb, 0.2);
    EXPECT_FALSE(PlaceSource(&a, &b, &pa, &pb, NAN, 1, 100, 1.0));
    EXPECT_FALSE(PlaceSource(&a, &b, &pa, &pb, -3, 1, 100, 1.0));
    // Both refused calls, with a NaN distance and a negative one, have left the levels as they
    // were.
    EXPECT_DOUBLE_EQ(a, 0.4);
}

TEST(SourceGeometry, BufferFormsMarkAndMixWhereTheySkip) {
    KIT_TypedBuf<double> la, lb, pa, pb, distances, angles;
    // Set(nullptr, 3) sizes the four inputs to three bins. Only the levels are written afterwards.
    for (auto* b : {&la, &lb, &pa, &pb}) b->Set(nullptr, 3);
    // Bin 0 (frequency 0) and bin 2 locate; bin 1 has no triangle.
    la[0] = 0.2, lb[0] = 0.2;
    la[1] = 0.1, lb[1] = 0.2;
    la[2] = 0.5, lb[2] = 0.5;
    // The bins use the level pair and the frequency argument of the "no triangle" single case, so
    // bin 1 must fail while the call as a whole still succeeds.
    ASSERT_TRUE(LocateSources(distances, angles, la, lb, pa, pb, 1.0, 0.001 / 340));
    ASSERT_EQ(distances.GetSize(), 3);
    EXPECT_EQ(distances[0], 0.0);
    // A bin that cannot be located gets kNoSource in both outputs instead of failing the whole
    // buffer.
    EXPECT_EQ(distances[1], kNoSource);
    EXPECT_EQ(angles[1], kNoSource);

    // Bin 1 is moved by the last argument, 0.5, toward the mean: 0.1 + 0.5 * (0.15 - 0.1) = 0.125
    // and 0.2 - 0.025 = 0.175.
    ASSERT_TRUE(PlaceSources(la, lb, pa, pb, distances, angles, 1.0, 1.0, 0.5));
    EXPECT_DOUBLE_EQ(la[1], 0.125); // halfway toward the mean 0.15
    EXPECT_DOUBLE_EQ(lb[1], 0.175);

    KIT_TypedBuf<double> shortBuf;
    shortBuf.Set(nullptr, 2);
    // A buffer of another length is refused, and the outputs keep their three bins.
    EXPECT_FALSE(LocateSources(distances, angles, la, lb, shortBuf, pb, 1.0, 1.0));
    EXPECT_FALSE(PlaceSources(la, lb, pa, pb, distances, shortBuf, 1.0, 1.0, 0.5));
    EXPECT_EQ(distances.GetSize(), 3);
}

TEST(SourceGeometry, LerpInPlaceMovesBTowardA) {
    double b = 10;
    // b becomes a + t * (b - a): 2 + 0.25 * (10 - 2) = 4, so t = 0 would give a itself.
    LerpInPlace(2, b, 0.25);
    EXPECT_EQ(b, 4);
}

} // namespace
