/*
 * Tests the rectangle type's overlap, union and point-in-rectangle rules. Pairs run as one named
 * test each in both orders, and point and overlap cases run as plain tests.
 */
#include "TestCaseName.h"

#include "framework/IRECT.h"

#include <gtest/gtest.h>

namespace {

// what names the case and becomes its test name.
struct PairCase {
    const char* what;
    IRECT a, b;
    bool ab, ba;   // a.Intersects(b), b.Intersects(a)
    IRECT unionAB; // a accumulated with b
};

class IRECTPairs : public ::testing::TestWithParam<PairCase> {};

TEST_P(IRECTPairs, IntersectionInBothOrdersAndUnion) {
    const PairCase& c = GetParam();
    EXPECT_EQ(c.a.Intersects(c.b), c.ab);
    EXPECT_EQ(c.b.Intersects(c.a), c.ba);
    // Union changes the rectangle it is called on, so a copy of a takes the result.
    IRECT u = c.a;
    u.Union(c.b);
    EXPECT_EQ(u, c.unionAB);
}

// TestCaseName turns each case's what into a name gtest accepts, so each pair reports alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, IRECTPairs,
    ::testing::Values(
        PairCase{"overlap", {0, 0, 10, 10}, {5, 5, 15, 15}, true, true, {0, 0, 15, 15}},
        PairCase{"inside", {0, 0, 10, 10}, {2, 3, 4, 5}, true, true, {0, 0, 10, 10}},
        // The right and bottom edges count on one side only: a rectangle
        // whose R (B) equals the other's L (T) intersects it, not the reverse.
        PairCase{
            "touching right edge", {0, 0, 10, 10}, {10, 0, 20, 10}, true, false, {0, 0, 20, 10}},
        PairCase{
            "touching bottom edge", {0, 0, 10, 10}, {0, 10, 10, 20}, true, false, {0, 0, 10, 20}},
        PairCase{"one column apart", {0, 0, 10, 10}, {11, 0, 20, 10}, false, false, {0, 0, 20, 10}},
        PairCase{"above", {0, 20, 10, 30}, {0, 0, 10, 19}, false, false, {0, 0, 10, 30}},
        PairCase{"empty with other", {}, {5, 5, 8, 8}, false, false, {5, 5, 8, 8}},
        PairCase{"other empty", {5, 5, 8, 8}, {}, false, false, {5, 5, 8, 8}},
        PairCase{"both empty", {}, {}, false, false, {}},
        // Only all-zero rectangles are empty: a degenerate one is not.
        PairCase{"zero-width line", {3, 0, 3, 10}, {0, 0, 10, 10}, true, true, {0, 0, 10, 10}}),
    [](const auto& info) { return TestCaseName(info.param.what); });

// x runs from L up to but not including R, and y from T up to but not including B. For 10,20,30,40
// that means 29,39 is inside and 30,20 is not.
TEST(IRECT, ContainsIncludesTheTopLeftEdgesOnly) {
    const IRECT r(10, 20, 30, 40);
    const struct {
        int x, y;
        bool inside;
    } points[] = {{10, 20, true},  {29, 39, true}, {30, 20, false},
                  {10, 40, false}, {9, 25, false}, {15, 19, false}};
    for (const auto& p : points) EXPECT_EQ(r.Contains(p.x, p.y), p.inside) << p.x << "," << p.y;
    // The all-zero rectangle holds no point, while a 1 x 1 holds its single one.
    EXPECT_FALSE(IRECT().Contains(0, 0));
    EXPECT_TRUE(IRECT(0, 0, 1, 1).Contains(0, 0));
}

TEST(IRECT, IntersectGivesTheOverlapOrNothing) {
    // The overlap is the larger L and T with the smaller R and B: 5, 0, 10, 8.
    EXPECT_EQ(IRECT(0, 0, 10, 10).Intersect(IRECT(5, -5, 20, 8)), IRECT(5, 0, 10, 8));
    // Rectangles that only touch at x = 10 give an empty overlap here.
    EXPECT_TRUE(IRECT(0, 0, 10, 10).Intersect(IRECT(10, 0, 20, 10)).Empty());
    EXPECT_TRUE(IRECT(0, 0, 10, 10).Intersect(IRECT()).Empty());
}

} // namespace
