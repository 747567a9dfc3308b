#include "raster/RAS_Line.h"

#include "raster/RAS_DashedLine.h"
#include "raster/RAS_Hooks.h"
#include "raster/RAS_Polygon.h"
#include "tests/raster/DrawTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using drawtest::At;
using drawtest::Filled;
using drawtest::Picture;

namespace {

using Rows = std::vector<std::string>;

struct ClipCase {
    const char* name;
    int x1, y1, x2, y2;
    bool inside;
    int cx1, cy1, cx2, cy2; // expected end points when inside
};

// On a 10 x 10 area. The interpolation truncates toward zero (7, not 6, in
// "truncates_toward_zero"), and a far border takes the size, not size - 1,
// as the interpolation's reference.
const ClipCase kClipCases[] = {
    {"inside", 1, 1, 5, 5, true, 1, 1, 5, 5},
    {"wholly_left", -5, 0, -1, 9, false, 0, 0, 0, 0},
    {"wholly_below", 0, 10, 9, 12, false, 0, 0, 0, 0},
    {"horizontal_through", -5, 3, 15, 3, true, 0, 3, 9, 3},
    {"diagonal_through", -2, -2, 12, 12, true, 0, 0, 9, 9},
    {"steep_through", 3, -4, 5, 16, true, 3, 0, 4, 9},
    {"truncates_toward_zero", 8, -3, 2, 9, true, 7, 0, 2, 9},
    {"passes_the_corner", -3, 2, 2, -3, false, 0, 0, 0, 0},
};

class ClipLine : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ClipLine, Clips) {
    const ClipCase& c = GetParam();
    int x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
    ASSERT_EQ(RAS_ClipLine(&x1, &y1, &x2, &y2, 10, 10), c.inside);
    if (c.inside) {
        EXPECT_EQ((std::vector<int>{x1, y1, x2, y2}),
                  (std::vector<int>{c.cx1, c.cy1, c.cx2, c.cy2}));
    }
    // The rectangle form is the same, translated.
    int r1 = c.x1 + 100, s1 = c.y1 - 50, r2 = c.x2 + 100, s2 = c.y2 - 50;
    ASSERT_EQ(RAS_ClipLine(&r1, &s1, &r2, &s2, 100, -50, 110, -40), c.inside);
    if (c.inside) {
        EXPECT_EQ((std::vector<int>{r1 - 100, s1 + 50, r2 - 100, s2 + 50}),
                  (std::vector<int>{x1, y1, x2, y2}));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ClipLine, ::testing::ValuesIn(kClipCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ClipLine, ExtremeCoordinatesDoNotOverflow) {
    int x1 = -2147483647 - 1, y1 = 5, x2 = 2147483647, y2 = 5;
    ASSERT_TRUE(RAS_ClipLine(&x1, &y1, &x2, &y2, 10, 10));
    EXPECT_EQ((std::vector<int>{x1, y1, x2, y2}), (std::vector<int>{0, 5, 9, 5}));

    // The rectangle form: end points and rectangles at the ends of the int
    // range, whose translation or size an int cannot hold.
    const int lo = -2147483647 - 1, hi = 2147483647;
    const struct {
        int x1, y1, x2, y2, left, top, right, bottom;
        int cx1, cy1, cx2, cy2;
    } cases[] = {
        {lo, 5, 100, 5, 10, 0, 50, 20, 10, 5, 49, 5},
        {0, 5, 40, 5, lo, 0, hi, 20, 0, 5, 40, 5},
        {3, lo, 3, hi, 0, -10, 8, hi, 3, -10, 3, hi - 1},
    };
    for (const auto& c : cases) {
        int a = c.x1, b = c.y1, d = c.x2, e = c.y2;
        ASSERT_TRUE(RAS_ClipLine(&a, &b, &d, &e, c.left, c.top, c.right, c.bottom)) << c.x1;
        EXPECT_EQ((std::vector<int>{a, b, d, e}), (std::vector<int>{c.cx1, c.cy1, c.cx2, c.cy2}));
    }
}

// Aliased lines in add mode with colour 1: each digit counts the hits.
struct PictureCase {
    const char* name;
    int x1, y1, x2, y2;
    Rows expected;
};

const PictureCase kPictureCases[] = {
    {"shallow", 0, 0, 6, 2, {"11.....", "..111..", ".....11", "......."}},
    {"steep_odd", 1, 0, 2, 3, {".1.....", ".1.....", "..1....", "..1...."}},
    {"horizontal_backwards", 5, 1, 2, 1, {".......", "..1111.", ".......", "......."}},
    {"vertical", 3, 3, 3, 0, {"...1...", "...1...", "...1...", "...1..."}},
    {"diagonal", 4, 0, 1, 3, {"....1..", "...1...", "..1....", ".1....."}},
    {"one_pixel", 2, 2, 2, 2, {".......", ".......", "..1....", "......."}},
    {"clipped", -3, 1, 9, 1, {".......", "1111111", ".......", "......."}},
    {"outside", -3, -1, 9, -1, {".......", ".......", ".......", "......."}},
};

class LinePicture : public ::testing::TestWithParam<PictureCase> {};

TEST_P(LinePicture, HitsEachPixelOnce) {
    const PictureCase& c = GetParam();
    auto b = Filled(7, 4, 0);
    RAS_Line(b.get(), c.x1, c.y1, c.x2, c.y2, 0x00000001, 1.0f, RAS_MODE_ADD, false);
    EXPECT_EQ(Picture(*b, 0), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, LinePicture, ::testing::ValuesIn(kPictureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Random lines inside a bitmap: the same pixels from either end, aliased and
// anti-aliased; aliased lines hit max(|dx|, |dy|) + 1 pixels, each once.
TEST(Line, EitherEndGivesTheSameLineAndEachPixelOnce) {
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> cx(0, 40), cy(0, 30);
    for (int i = 0; i < 400; ++i) {
        const int x1 = cx(rng), y1 = cy(rng), x2 = cx(rng), y2 = cy(rng);
        for (bool aa : {false, true}) {
            auto ab = Filled(41, 31, 0x10101010);
            auto ba = Filled(41, 31, 0x10101010);
            RAS_Line(ab.get(), x1, y1, x2, y2, 0x01020304, 0.7f, RAS_MODE_ADD, aa);
            RAS_Line(ba.get(), x2, y2, x1, y1, 0x01020304, 0.7f, RAS_MODE_ADD, aa);
            ASSERT_TRUE(drawtest::SamePixels(*ab, *ba))
                << x1 << "," << y1 << " " << x2 << "," << y2 << " aa " << aa;
        }
        auto b = Filled(41, 31, 0);
        RAS_Line(b.get(), x1, y1, x2, y2, 0x00000001, 1.0f, RAS_MODE_ADD, false);
        int hits = 0;
        for (int y = 0; y < 31; ++y) {
            for (int x = 0; x < 41; ++x) {
                ASSERT_LE(At(*b, x, y), 1u);
                hits += int(At(*b, x, y));
            }
        }
        EXPECT_EQ(hits, std::max(std::abs(x2 - x1), std::abs(y2 - y1)) + 1);
        EXPECT_EQ(At(*b, x1, y1), 1u);
        EXPECT_EQ(At(*b, x2, y2), 1u);
    }
}

// Anti-aliased lines: each major step carries about a full weight, split
// between pixels within a pixel of the ideal line.
TEST(Line, AntiAliasedCoverageFollowsTheIdealLine) {
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> c(0, 30);
    for (int i = 0; i < 200; ++i) {
        const int x1 = c(rng), y1 = c(rng), x2 = c(rng), y2 = c(rng);
        const int dx = x2 - x1, dy = y2 - y1;
        if (std::abs(dx) == std::abs(dy)) continue; // exact diagonals have their own weights
        auto b = Filled(31, 31, 0);
        RAS_Line(b.get(), x1, y1, x2, y2, 0x000000ff, 1.0f, RAS_MODE_ADD, true);
        const bool xMajor = std::abs(dx) > std::abs(dy);
        std::vector<int> sums(31, 0);
        for (int y = 0; y < 31; ++y) {
            for (int x = 0; x < 31; ++x) {
                const int v = int(At(*b, x, y) & 0xff);
                if (!v) continue;
                const int major = xMajor ? x : y, minor = xMajor ? y : x;
                const int m1 = xMajor ? x1 : y1, n1 = xMajor ? y1 : x1;
                const double ideal =
                    n1 + double(major - m1) * (xMajor ? dy : dx) / (xMajor ? dx : dy);
                ASSERT_LT(std::fabs(minor - ideal), 1.0) << x << "," << y;
                sums[major] += v;
            }
        }
        const int lo = std::min(xMajor ? x1 : y1, xMajor ? x2 : y2),
                  hi = std::max(xMajor ? x1 : y1, xMajor ? x2 : y2);
        for (int m = lo; m <= hi; ++m) EXPECT_NEAR(sums[m], 254, 2) << "major " << m;
    }
}

// Copy-mode weights: horizontal and vertical lines at the exact alphas blend
// by shifts (1 + 1 halves to 0); diagonal and general lines at ia 128 take
// the per-channel mean (1 + 1 stays 1), at other weights the copy operator.
struct AlphaCase {
    const char* name;
    int x2, y2;
    float alpha;
    RAS_pixel expected;
};

const AlphaCase kAlphaCases[] = {
    {"horizontal_half", 3, 0, 0.5f, 0x00000000},
    {"horizontal_quarter", 3, 0, 0.25f, 0x00000000},
    {"horizontal_3_4", 3, 0, 0.75f, 0x00000000},
    {"horizontal_near_half", 3, 0, 0.501f, 0x01010101},
    {"vertical_half", 0, 3, 0.5f, 0x00000000},
    {"diagonal_half", 3, 3, 0.5f, 0x01010101},
    {"diagonal_quarter", 3, 3, 0.25f, 0x01010101},
    {"general_half", 3, 1, 0.5f, 0x01010101},
    {"horizontal_full", 3, 0, 1.0f, 0x01010101},
};

class LineAlpha : public ::testing::TestWithParam<AlphaCase> {};

TEST_P(LineAlpha, CopyWeights) {
    const AlphaCase& c = GetParam();
    auto b = Filled(4, 4, 0x01010101);
    RAS_Line(b.get(), 0, 0, c.x2, c.y2, 0x01010101, c.alpha, RAS_MODE_COPY, false);
    EXPECT_EQ(At(*b, 0, 0), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, LineAlpha, ::testing::ValuesIn(kAlphaCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Line, AntiAliasedDiagonalInCopyAtFullAlpha) {
    auto b = Filled(4, 4, 0);
    RAS_Line(b.get(), 0, 0, 3, 3, 0xffffffff, 1.0f, RAS_MODE_COPY, true);
    EXPECT_EQ(Picture(*b, 0), (Rows{"ef..", "fef.", ".fef", "..fe"}));
    EXPECT_EQ(At(*b, 1, 1), 0xbebebebeu); // colour/2 + colour/4
    EXPECT_EQ(At(*b, 1, 0), 0x3f3f3f3fu); // colour/4
    // At another weight the add kernel gets 3/4 and 1/4 of it.
    auto a = Filled(4, 4, 0);
    RAS_Line(a.get(), 3, 0, 0, 3, 0x00000080, 1.0f, RAS_MODE_ADD, true);
    EXPECT_EQ(Picture(*a, 0), (Rows{"..00", ".000", "000.", "00.."}));
    EXPECT_EQ(At(*a, 2, 1), 0x60u);
    EXPECT_EQ(At(*a, 2, 0), 0x20u);
}

TEST(Line, FlippedBitmapDrawsAtTheSamePicturePositions) {
    rastertest::FlippedBitmap f(9, 6);
    rastertest::Paint(f, [](int, int) { return RAS_pixel(0); });
    auto plain = Filled(9, 6, 0);
    for (bool aa : {false, true}) {
        RAS_Line(&f, 1, 0, 8, 4, 0x00000011, 1.0f, RAS_MODE_ADD, aa);
        RAS_Line(plain.get(), 1, 0, 8, 4, 0x00000011, 1.0f, RAS_MODE_ADD, aa);
    }
    RAS_Line(&f, -4, 5, 20, 5, 0x00000001, 1.0f, RAS_MODE_ADD, false);
    RAS_Line(plain.get(), -4, 5, 20, 5, 0x00000001, 1.0f, RAS_MODE_ADD, false);
    EXPECT_TRUE(drawtest::SamePixels(f, *plain));
}

// The flip of the int range's ends stays in range: a column from the least
// to the greatest y covers the whole bitmap, as a polygon spanning them does.
TEST(Line, FlippedBitmapTakesExtremeCoordinates) {
    rastertest::FlippedBitmap f(5, 4);
    rastertest::Paint(f, [](int, int) { return RAS_pixel(0); });
    const int lo = -2147483647 - 1, hi = 2147483647;
    RAS_Line(&f, 2, lo, 2, hi, 1, 1.0f, RAS_MODE_ADD, false);
    EXPECT_EQ(Picture(f, 0), (Rows{"..1..", "..1..", "..1..", "..1.."}));
    const int xs[3] = {0, 4, 0}, ys[3] = {lo, hi, hi};
    RAS_FillConvexPolygon(&f, xs, ys, 3, 1, 1.0f, RAS_MODE_ADD);
    RAS_FillTrapezoid(&f, 0, 4, lo, 0, 4, hi, 1, 1.0f, RAS_MODE_ADD);
    RAS_DashedLine(&f, 0, lo, 0, hi, 1, 1, 1, 1.0f, RAS_MODE_ADD, false);
    EXPECT_NE(At(f, 4, 3), 0u);
}

TEST(Line, NothingForZeroAlphaUnknownModeOrNoBitmap) {
    auto b = Filled(4, 4, 0);
    RAS_Line(b.get(), 0, 0, 3, 1, ~0u, 0.0f, RAS_MODE_COPY, false);
    RAS_Line(b.get(), 0, 0, 3, 1, ~0u, -1.0f, RAS_MODE_COPY, true);
    RAS_Line(b.get(), 0, 0, 3, 1, ~0u, 1.0f, 6, true);
    RAS_Line(nullptr, 0, 0, 3, 1, ~0u, 1.0f, RAS_MODE_COPY, false);
    RAS_MemBitmap empty;
    RAS_Line(&empty, 0, 0, 3, 1, ~0u, 1.0f, RAS_MODE_COPY, false);
    EXPECT_EQ(Picture(*b, 0), (Rows{"....", "....", "....", "...."}));
}

TEST(Line, HookGetsTheUnflippedCoordinates) {
    drawtest::RecordingHook<RAS_ExtLine> h(RAS_EXT_LINE);
    RAS_Line(&h, 1, 2, 3, -4, 0xff, 0.5f, RAS_MODE_ADD, true);
    ASSERT_EQ(h.requests, std::vector<int>{RAS_EXT_LINE});
    EXPECT_EQ(h.record.y2, -4.0f);
    EXPECT_TRUE(h.record.antialias);
    EXPECT_EQ(At(h, 1, 2), 0u);
}

// Lines far outside or crossing a small bitmap in every direction stay inside
// its pixels (the sanitizer build checks every access).
TEST(Line, RandomClippedLinesStayInside) {
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> c(-60, 60);
    auto b = Filled(13, 7, 0);
    for (int i = 0; i < 2000; ++i) {
        RAS_Line(b.get(), c(rng), c(rng), c(rng), c(rng), 0x01010101, 0.6f, i % 6, i % 2 == 0);
    }
    SUCCEED();
}

} // namespace
