/*
 * Checks RAS_FLine, which draws lines with float endpoints, and RAS_ClipFLine, which clips them. A
 * table clips each line both to a 10 x 10 area and to the same area shifted to corners (30, -7)
 * and (40, 3). A second table checks the anti-aliased weights on chosen pixels, and random lines
 * check symmetry and coverage. The rest compare the plain walk with RAS_Line and check that
 * invalid or empty input draws nothing.
 */
#include "raster/RAS_FLine.h"

#include "raster/RAS_Line.h"
#include "tests/raster/DrawTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

using drawtest::At;
using drawtest::Filled;

namespace {

// One clip row: the line, whether any of it lies in the area, and its endpoints after clipping,
// which are read only when it does.
struct ClipCase {
    const char* name;
    float x1, y1, x2, y2;
    bool inside;
    float cx1, cy1, cx2, cy2;
};

// On a 10 x 10 area: the far borders are 9 (a point there is outside) and a
// point moved to them lands on 8.
const ClipCase kClipCases[] = {
    {"inside", 1.5f, 1.5f, 5.0f, 5.0f, true, 1.5f, 1.5f, 5.0f, 5.0f},
    {"horizontal_through", -5.0f, 3.0f, 15.0f, 3.0f, true, 0.0f, 3.0f, 8.0f, 3.0f},
    {"vertical_through", 2.0f, -4.0f, 2.0f, 20.0f, true, 2.0f, 0.0f, 2.0f, 8.0f},
    {"on_the_far_border", 9.0f, 5.0f, 3.0f, 5.0f, true, 8.0f, 5.0f, 3.0f, 5.0f},
    {"diagonal_through", -2.0f, -2.0f, 12.0f, 12.0f, true, 0.0f, 0.0f, 8.0f, 8.0f},
    {"above", -3.0f, -1.0f, 5.0f, -2.0f, false, 0, 0, 0, 0},
};

class ClipFLine : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ClipFLine, Clips) {
    const ClipCase& c = GetParam();
    float x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
    // This form takes the area's width and height.
    ASSERT_EQ(RAS_ClipFLine(&x1, &y1, &x2, &y2, 10, 10), c.inside);
    if (c.inside) {
        EXPECT_FLOAT_EQ(x1, c.cx1);
        EXPECT_FLOAT_EQ(y1, c.cy1);
        EXPECT_FLOAT_EQ(x2, c.cx2);
        EXPECT_FLOAT_EQ(y2, c.cy2);
    }
    // The same line, shifted by (30, -7), is clipped to the rectangle with corners (30, -7) and
    // (40, 3), the same 10 x 10 area. Its results must be the first ones shifted back.
    float r1 = c.x1 + 30, s1 = c.y1 - 7, r2 = c.x2 + 30, s2 = c.y2 - 7;
    ASSERT_EQ(RAS_ClipFLine(&r1, &s1, &r2, &s2, 30, -7, 40, 3), c.inside);
    if (c.inside) {
        EXPECT_FLOAT_EQ(r1 - 30, x1);
        EXPECT_FLOAT_EQ(s2 + 7, y2);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ClipFLine, ::testing::ValuesIn(kClipCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A rectangle from -10 to the end of the int range: its width passes an int.
TEST(ClipFLineRect, SizeBeyondTheIntRange) {
    float x1 = 0.0f, y1 = 5.0f, x2 = 40.0f, y2 = 5.0f;
    // Corners (-10, 0) and (2147483647, 20): the line lies wholly inside, so it comes back
    // unchanged.
    ASSERT_TRUE(RAS_ClipFLine(&x1, &y1, &x2, &y2, -10, 0, 2147483647, 20));
    EXPECT_FLOAT_EQ(x1, 0.0f);
    EXPECT_FLOAT_EQ(x2, 40.0f);
    EXPECT_FLOAT_EQ(y2, 5.0f);
}

// Blue 255 added at the walk's weights: (255 x weight) / 256 per pixel.
struct WeightCase {
    const char* name;
    float x1, y1, x2, y2;
    std::vector<std::vector<int>> expected; // {x, y, blue}
};

// clang-format off
const WeightCase kWeightCases[] = {
    {"on_a_row", 0.0f, 2.0f, 3.0f, 2.0f, {{0, 2, 0xfe}, {3, 2, 0xfe}, {1, 3, 0}, {4, 2, 0}}},
    {"between_rows", 0.0f, 2.5f, 3.0f, 2.5f, {{0, 2, 0x7e}, {0, 3, 0x7f}, {3, 2, 0x7e}, {3, 3, 0x7f}}},
    // Falling minor coordinate: y 4.25 covers row 4 three quarters, row 5 a quarter.
    {"falling", 0.0f, 4.25f, 6.0f, 1.25f, {{0, 4, 0xbe}, {0, 5, 0x3f}, {2, 3, 0xbe}, {6, 1, 0xbe}}},
    // Starts at ceil(start) and ends at floor(end) along the major axis.
    {"fractional_ends", 0.5f, 1.0f, 3.7f, 1.0f, {{0, 1, 0}, {1, 1, 0xfe}, {3, 1, 0xfe}, {4, 1, 0}}},
    {"steep", 2.0f, 0.0f, 3.0f, 4.0f, {{2, 0, 0xfe}, {2, 2, 0x7e}, {3, 2, 0x7f}, {3, 4, 0xfe}}},
};
// clang-format on

class FLineWeights : public ::testing::TestWithParam<WeightCase> {};

TEST_P(FLineWeights, ShareTheStepBetweenTwoPixels) {
    const WeightCase& c = GetParam();
    auto b = Filled(10, 8, 0);
    RAS_FLine(b.get(), c.x1, c.y1, c.x2, c.y2, 0x000000ff, 1.0f, RAS_MODE_ADD, true);
    // Full weight gives 255 x 255 / 256 = 254, 0xfe. A line halfway between rows splits it into
    // 127 and 128, giving 0x7e and 0x7f; the falling row's 191 and 64 give 0xbe and 0x3f.
    for (const auto& e : c.expected)
        EXPECT_EQ(int(At(*b, e[0], e[1])), e[2]) << e[0] << "," << e[1];
}

INSTANTIATE_TEST_SUITE_P(Table, FLineWeights, ::testing::ValuesIn(kWeightCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Random float lines: the same from either end; each major step carries
// about a full weight within a pixel of the ideal line.
TEST(FLine, CoverageFollowsTheIdealLine) {
    // Fixed seed, so every run draws the same 300 lines.
    std::mt19937 rng(21);
    // Endpoints stay inside the 30 x 30 bitmap.
    std::uniform_real_distribution<float> c(0.0f, 28.0f);
    for (int i = 0; i < 300; ++i) {
        const float x1 = c(rng), y1 = c(rng), x2 = c(rng), y2 = c(rng);
        auto b = Filled(30, 30, 0);
        auto back = Filled(30, 30, 0);
        RAS_FLine(b.get(), x1, y1, x2, y2, 0x000000ff, 1.0f, RAS_MODE_ADD, true);
        RAS_FLine(back.get(), x2, y2, x1, y1, 0x000000ff, 1.0f, RAS_MODE_ADD, true);
        // Drawing the line from its other end must give the same pixels.
        ASSERT_TRUE(drawtest::SamePixels(*b, *back)) << x1 << "," << y1 << " " << x2 << "," << y2;
        // Ties make x the major axis.
        const bool xMajor = std::fabs(x2 - x1) >= std::fabs(y2 - y1);
        std::vector<int> sums(30, 0);
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 30; ++x) {
                const int v = int(At(*b, x, y) & 0xff);
                if (!v) continue;
                const double major = xMajor ? x : y, minor = xMajor ? y : x;
                const double m1 = xMajor ? x1 : y1, n1 = xMajor ? y1 : x1, m2 = xMajor ? x2 : y2,
                             n2 = xMajor ? y2 : x2;
                // This is where the ideal line crosses this major position; every lit pixel must
                // lie within one pixel of it on the minor axis.
                const double ideal = n1 + (major - m1) * (n2 - n1) / (m2 - m1);
                ASSERT_LT(std::fabs(minor - ideal), 1.0) << x << "," << y;
                // Adds up the blue drawn at each major position, whatever the minor position.
                sums[int(major)] += v;
            }
        }
        const double lo = std::min(xMajor ? x1 : y1, xMajor ? x2 : y2),
                     hi = std::max(xMajor ? x1 : y1, xMajor ? x2 : y2);
        // Each whole major position between the ends carries about the full-weight value 254,
        // within 2 for the rounding of the two shares.
        for (int m = int(std::ceil(lo)); m <= int(std::floor(hi)); ++m)
            EXPECT_NEAR(sums[m], 254, 2) << "major " << m;
    }
}

TEST(FLine, WithoutAntiAliasingIsTheLineOfTruncatedPoints) {
    auto f = Filled(12, 9, 0);
    auto l = Filled(12, 9, 0);
    // The endpoints truncate to (1, 0) and (10, 7), the integer line drawn below.
    RAS_FLine(f.get(), 1.9f, 0.7f, 10.2f, 7.99f, 0x00000001, 1.0f, RAS_MODE_ADD, false);
    RAS_Line(l.get(), 1, 0, 10, 7, 0x00000001, 1.0f, RAS_MODE_ADD, false);
    EXPECT_TRUE(drawtest::SamePixels(*f, *l));
}

TEST(FLine, NothingForEmptyOrInvalidLines) {
    auto b = Filled(8, 8, 0);
    const float nan = std::nanf(""), inf = INFINITY;
    // Each call has one bad argument: a NaN or infinite endpoint, zero weight, mode 6 with no
    // combiner, no bitmap, or a line wholly left of the bitmap.
    for (bool aa : {true, false}) {
        RAS_FLine(b.get(), nan, 1.0f, 5.0f, 5.0f, ~0u, 1.0f, RAS_MODE_COPY, aa);
        RAS_FLine(b.get(), 1.0f, 1.0f, inf, 5.0f, ~0u, 1.0f, RAS_MODE_COPY, aa);
        RAS_FLine(b.get(), 1.0f, 1.0f, 5.0f, 5.0f, ~0u, 0.0f, RAS_MODE_COPY, aa);
        RAS_FLine(b.get(), 1.0f, 1.0f, 5.0f, 5.0f, ~0u, 1.0f, 6, aa);
        RAS_FLine(nullptr, 1.0f, 1.0f, 5.0f, 5.0f, ~0u, 1.0f, RAS_MODE_COPY, aa);
        RAS_FLine(b.get(), -20.0f, 3.0f, -2.0f, 5.0f, ~0u, 1.0f, RAS_MODE_COPY, aa);
    }
    RAS_FLine(b.get(), 3.0f, 3.0f, 3.0f, 3.0f, ~0u, 1.0f, RAS_MODE_COPY, true); // zero length
    // None of the calls above changed a pixel.
    EXPECT_TRUE(drawtest::SamePixels(*b, *Filled(8, 8, 0)));
    RAS_FLine(b.get(), -3e30f, 1.0f, 3e30f, 6.0f, 1, 1.0f, RAS_MODE_ADD,
              true); // limited, still defined
    // Only checks that the huge endpoints run to the end, with anti-aliasing off as well.
    RAS_FLine(b.get(), -3e30f, 1.0f, 3e30f, 6.0f, 1, 1.0f, RAS_MODE_ADD, false);
}

} // namespace
