#include "toolkit/HRTF.h"

#include "tests/toolkit/DspTestBuffers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using dsptest::FromVector;
using dsptest::Values;

KIT_TypedBuf<double> Constant(double v, int n = 8) {
    return FromVector(std::vector<double>(static_cast<size_t>(n), v));
}

TEST(HRTF, StoresCopiesAndIgnoresIndexesOutOfRange) {
    HRTF h(44100.0);
    KIT_TypedBuf<double> r = FromVector({0.5, -0.25});
    h.SetImpulseResponse(r, 13, 359, 1);
    r[0] = 9.0; // the table holds its own copy
    KIT_TypedBuf<double> out;
    ASSERT_TRUE(h.GetImpulseResponse(&out, 13, 359, 1));
    EXPECT_EQ(Values(out), (std::vector<double>{0.5, -0.25}));
    EXPECT_FALSE(h.GetImpulseResponse(&out, 13, 359, 0)) << "empty entry";

    const int bad[][3] = {{-1, 0, 0}, {14, 0, 0}, {0, -1, 0}, {0, 360, 0}, {0, 0, 2}, {0, 0, -1}};
    for (const auto& i : bad) {
        h.SetImpulseResponse(r, i[0], i[1], i[2]); // ignored, nothing written out of range
        out = FromVector({7.0});
        EXPECT_FALSE(h.GetImpulseResponse(&out, i[0], i[1], i[2]));
        EXPECT_EQ(Values(out), std::vector<double>{7.0}) << "out untouched";
        EXPECT_FALSE(h.FindImpulseResponse(&out, i[2], i[0], std::max(i[1], 0), 1, nullptr));
    }
}

TEST(HRTF, FindSearchesTheRowFromTheAzimuthInItsDirection) {
    HRTF h(44100.0);
    h.SetImpulseResponse(Constant(0.1), 5, 30, 0);
    h.SetImpulseResponse(Constant(0.2), 5, 90, 0);
    KIT_TypedBuf<double> out;
    int found = -1;
    EXPECT_TRUE(h.FindImpulseResponse(&out, 0, 5, 31, 1, &found));
    EXPECT_EQ(found, 90);
    EXPECT_TRUE(h.FindImpulseResponse(&out, 0, 5, 89, -1, &found));
    EXPECT_EQ(found, 30);
    EXPECT_FALSE(h.FindImpulseResponse(&out, 0, 5, 91, 1, &found)) << "the search stops at 359";
    EXPECT_FALSE(h.FindImpulseResponse(&out, 0, 5, 29, -1, &found)) << "and at 0";
    // A step past the end of the row ends the search after the first azimuth
    // (the next one is not computed in int).
    found = -1;
    EXPECT_TRUE(h.FindImpulseResponse(&out, 0, 5, 90, std::numeric_limits<int>::max(), &found));
    EXPECT_EQ(found, 90);
    EXPECT_FALSE(h.FindImpulseResponse(&out, 0, 5, 300, std::numeric_limits<int>::max(), &found));
    EXPECT_FALSE(h.FindImpulseResponse(&out, 0, 5, 29, std::numeric_limits<int>::min(), &found));

    // Degrees: elevation 14 is row trunc(round(54) / 10) = 5 (10 degrees).
    ASSERT_TRUE(h.FindImpulseResponse(&out, 0, 14.0, 40.7));
    EXPECT_EQ(out[0], 0.2);
    EXPECT_FALSE(h.FindImpulseResponse(&out, 0, 95.0, 10.0)) << "row 13.5 -> 13 is empty";
    EXPECT_FALSE(h.FindImpulseResponse(&out, 0, 1e300, 10.0));
    EXPECT_FALSE(h.FindImpulseResponse(&out, 0, std::nan(""), 10.0));
}

// Four corners of known constant responses: the mix is bilinear with the
// elevation fraction first and the azimuth fraction second.
struct InterpCase {
    const char* what;
    double elevation, azimuth;
    int rows[2], lower, upper;
    double tElevation, tAzimuth;
};

class HRTFInterpolated : public ::testing::TestWithParam<InterpCase> {};

TEST_P(HRTFInterpolated, MixesTheFourNearestResponses) {
    const InterpCase& c = GetParam();
    HRTF h(44100.0);
    const double corner[4] = {0.1, 0.3, 0.5,
                              0.9}; // (row0, lower) (row0, upper) (row1, lower) (row1, upper)
    h.SetImpulseResponse(Constant(corner[0]), c.rows[0], c.lower, 1);
    h.SetImpulseResponse(Constant(corner[1]), c.rows[0], c.upper, 1);
    h.SetImpulseResponse(Constant(corner[2]), c.rows[1], c.lower, 1);
    h.SetImpulseResponse(Constant(corner[3]), c.rows[1], c.upper, 1);
    KIT_TypedBuf<double> out;
    ASSERT_TRUE(h.GetInterpolated(&out, 1, 8, c.elevation, c.azimuth, 0.0));
    // With one row for both, the row-1 corners are the entries stored last.
    const bool oneRow = c.rows[0] == c.rows[1];
    const double a = oneRow ? corner[2] : corner[0] + (corner[2] - corner[0]) * c.tElevation;
    const double b = oneRow ? corner[3] : corner[1] + (corner[3] - corner[1]) * c.tElevation;
    const double want = a + (b - a) * c.tAzimuth;
    ASSERT_EQ(out.GetSize(), 8);
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(out[i], want, 1e-12) << c.what << " sample " << i;
    EXPECT_FALSE(h.GetInterpolated(&out, 0, 8, c.elevation, c.azimuth, 0.0)) << "other ear empty";
}

INSTANTIATE_TEST_SUITE_P(
    Corners, HRTFInterpolated,
    ::testing::Values(InterpCase{"inside", 12.0, 14.0, {5, 6}, 10, 20, 0.2, 0.4},
                      InterpCase{"on a stored azimuth", 12.0, 10.0, {5, 6}, 10, 20, 0.2, 0.0},
                      InterpCase{"across 359 to 0", 0.0, 359.5, {4, 5}, 350, 5, 0.0, 9.5 / 15},
                      InterpCase{"negative azimuth", 0.0, -0.5, {4, 5}, 350, 5, 0.0, 9.5 / 15},
                      InterpCase{"top row clamped", 90.0, 14.0, {13, 13}, 10, 20, 0.0, 0.4}));

// Sparse rows as in the KEMAR set: 90 degrees holds azimuth 0 only, 80
// degrees every 30 degrees, 0 and 10 degrees every 5. The corner searches go round
// the circle, so every azimuth interpolates; a corner found across 0 counts a
// turn away.
class SparseRows : public ::testing::Test {
protected:
    // Distinct per row and azimuth, so a wrong corner shows.
    static double Value(int row, int azimuth) { return row + azimuth / 1000.0; }

    void SetUp() override {
        Store(13, 360);
        Store(12, 30);
        Store(4, 5);
        Store(5, 5);
    }

    void Store(int row, int step) {
        for (int a = 0; a < 360; a += step)
            for (int ear = 0; ear < 2; ++ear)
                mSet.SetImpulseResponse(Constant(Value(row, a)), row, a, ear);
    }

    HRTF mSet{44100.0};
};

TEST_F(SparseRows, EveryAzimuthInterpolates) {
    KIT_TypedBuf<double> out;
    for (double elevation : {0.0, 4.0, 80.0, 85.0, 90.0}) {
        int failed = 0;
        for (int i = 0; i < 720; ++i)
            if (!mSet.GetInterpolated(&out, i % 2, 8, elevation, i * 0.5, 0.0)) ++failed;
        EXPECT_EQ(failed, 0) << "elevation " << elevation;
    }
}

struct SparseCase {
    double elevation, azimuth;
    int rows[2];
    int lower, upper;   // azimuths found in rows[0], unwrapped
    int lower1, upper1; // and in rows[1]
};

TEST_F(SparseRows, MixesTheCornersFoundRoundTheCircle) {
    const SparseCase cases[] = {
        {85.0, 345.0, {12, 13}, 330, 360, 0, 360}, // past the last stored azimuth
        {85.0, 330.0, {12, 13}, 330, 360, 0, 360},
        {85.0, 15.0, {12, 13}, 0, 30, 0, 360},
        {85.0, -10.0, {12, 13}, 330, 360, 0, 360}, // 350
        {80.0, 359.5, {12, 13}, 330, 360, 0, 360},
        {90.0, 200.0, {13, 13}, 0, 360, 0, 360}, // one azimuth on the row
        {90.0, 0.0, {13, 13}, 0, 360, 0, 360},
        {2.0, 357.5, {4, 5}, 355, 360, 355, 360},
        {2.0, 12.5, {4, 5}, 10, 15, 10, 15},
    };
    for (const SparseCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.elevation << " " << c.azimuth);
        KIT_TypedBuf<double> out;
        ASSERT_TRUE(mSet.GetInterpolated(&out, 0, 8, c.elevation, c.azimuth, 0.0));
        const double rowDegrees = c.rows[0] * 10.0 - 40.0;
        const double tE = c.rows[0] == c.rows[1] ? 0.0 : (c.elevation - rowDegrees) / 10.0;
        double az = std::fmod(c.azimuth, 360.0);
        if (az < 0) az += 360.0;
        // The fraction comes from the lower row's corners.
        const double tA = (az - c.lower) / (c.upper - c.lower);
        auto v = [](int row, int a) { return Value(row, a % 360); };
        const double q0 = v(c.rows[0], c.lower), q1 = v(c.rows[0], c.upper);
        const double q2 = v(c.rows[1], c.lower1), q3 = v(c.rows[1], c.upper1);
        // With one row for both, the second search's corners are the ones mixed.
        const double a = c.rows[0] == c.rows[1] ? q2 : q0 + (q2 - q0) * tE;
        const double b = c.rows[0] == c.rows[1] ? q3 : q1 + (q3 - q1) * tE;
        ASSERT_EQ(out.GetSize(), 8);
        for (int i = 0; i < 8; ++i) EXPECT_NEAR(out[i], a + (b - a) * tA, 1e-12) << i;
    }
}

// Each of the two rows must hold a response somewhere in that ear.
TEST(HRTF, InterpolationNeedsAllFourCorners) {
    HRTF h(44100.0);
    h.SetImpulseResponse(Constant(0.1), 5, 10, 0);
    h.SetImpulseResponse(Constant(0.1), 5, 20, 0);
    h.SetImpulseResponse(Constant(0.1), 6, 10, 1);
    KIT_TypedBuf<double> out = FromVector({4.0});
    EXPECT_FALSE(h.GetInterpolated(&out, 0, 8, 12.0, 14.0, 0.0));
    EXPECT_EQ(Values(out), std::vector<double>{4.0});
    h.SetImpulseResponse(Constant(0.1), 6, 200, 0);
    EXPECT_TRUE(h.GetInterpolated(&out, 0, 8, 12.0, 14.0, 0.0));
    EXPECT_FALSE(h.GetInterpolated(&out, 0, 8, 12.0, std::numeric_limits<double>::infinity(), 0.0));
    EXPECT_FALSE(h.GetInterpolated(&out, 0, 8, 12.0, 14.0, std::nan("")));
}

// Alignment copies from one sample before the onset (the first sample of
// magnitude 0.002 or more) to the start index of the delay.
TEST(HRTF, AlignStartsOneSampleBeforeTheOnset) {
    const KIT_TypedBuf<double> r = FromVector({0.0, 0.001, -0.0015, 0.5, -0.2, 0.1, 0.05});
    struct Case {
        int length;
        double rate, delay;
        std::vector<double> want;
    } cases[] = {
        {6, 8.0, 0.25, {0, 0, -0.0015, 0.5, -0.2, 0.1}},   // start 2, cut at the length
        {6, 8.0, 0.0, {-0.0015, 0.5, -0.2, 0.1, 0.05, 0}}, // start 0, zero-padded
        {4, 8.0, 1.0, {0, 0, 0, 0}},                       // start past the end
        {4, 8.0, -0.5, {0, 0, 0, 0}},                      // negative start copies nothing
        {0, 8.0, 0.0, {}},
    };
    for (const Case& c : cases) {
        KIT_TypedBuf<double> out = FromVector({9, 9, 9, 9, 9, 9, 9, 9, 9});
        HRTF::Align(&out, r, c.length, c.rate, c.delay);
        EXPECT_EQ(Values(out), c.want) << "length " << c.length << " delay " << c.delay;
    }
    // No onset: copied from the start.
    KIT_TypedBuf<double> out;
    HRTF::Align(&out, FromVector({0.001, -0.001}), 3, 8.0, 0.0);
    EXPECT_EQ(Values(out), (std::vector<double>{0.001, -0.001, 0}));

    // The aligned find goes through the same rule.
    HRTF h(8.0);
    h.SetImpulseResponse(r, 4, 0, 0);
    ASSERT_TRUE(h.FindImpulseResponse(&out, 0, 0.0, 0.0, 6, 0.25));
    EXPECT_EQ(Values(out), (std::vector<double>{0, 0, -0.0015, 0.5, -0.2, 0.1}));
}

} // namespace
