#include "raster/RAS_Polygon.h"

#include "raster/RAS_Fill.h"
#include "tests/raster/DrawTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

using drawtest::At;
using drawtest::Filled;
using drawtest::Picture;

namespace {

using Rows = std::vector<std::string>;

// Add mode with colour 1: each digit counts the hits of a pixel.
std::unique_ptr<RAS_MemBitmap> Trapezoid(int w, int h, int x1a, int x1b, int y1, int x2a, int x2b,
                                         int y2) {
    auto b = Filled(w, h, 0);
    RAS_FillTrapezoid(b.get(), x1a, x1b, y1, x2a, x2b, y2, 0x00000001, 1.0f, RAS_MODE_ADD);
    return b;
}

TEST(FillTrapezoid, EdgesStepByWholePixelsOfTheirSlope) {
    const Rows expected = {".111...", ".111...", ".1111..", ".1111..", "111111.", "......."};
    EXPECT_EQ(Picture(*Trapezoid(7, 6, 1, 3, 0, 0, 5, 4), 0), expected);
    // Spans given right to left, and the bottom span first: the same fill.
    EXPECT_EQ(Picture(*Trapezoid(7, 6, 5, 0, 4, 3, 1, 0), 0), expected);
}

TEST(FillTrapezoid, OutsideTheBitmapDrawsNothing) {
    const Rows empty = {".....", ".....", "....."};
    EXPECT_EQ(Picture(*Trapezoid(5, 3, -9, -1, 0, -7, -2, 2), 0), empty); // left of x 0
    EXPECT_EQ(Picture(*Trapezoid(5, 3, 5, 9, 0, 6, 7, 2), 0), empty);     // right of the width
    EXPECT_EQ(Picture(*Trapezoid(5, 3, 0, 4, -5, 0, 4, -1), 0), empty);   // above
    EXPECT_EQ(Picture(*Trapezoid(5, 3, 0, 4, 3, 0, 4, 8), 0), empty);     // below
}

// A trapezoid starting above the bitmap is the lower part of the same
// trapezoid drawn whole into a taller bitmap: the edges advance over the
// skipped rows.
TEST(FillTrapezoid, StartingAboveMatchesTheWholeShapeCropped) {
    const int shapes[][6] = {
        {0, 2, -7, 3, 17, 9}, {10, 12, -5, -4, 2, 6}, {4, 4, -30, 0, 19, 4}, {-8, 30, -3, 9, 9, 5}};
    for (const auto& s : shapes) {
        const int lift = -s[2];
        auto clipped = Trapezoid(20, 8, s[0], s[1], s[2], s[3], s[4], s[5]);
        auto whole = Trapezoid(20, 8 + lift, s[0], s[1], 0, s[3], s[4], s[5] + lift);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 20; ++x)
                ASSERT_EQ(At(*clipped, x, y), At(*whole, x, y + lift)) << x << "," << y;
        }
    }
}

// Random trapezoids inside the bitmap: each pixel once, no row outside the
// spans' rows, the top span's end pixels included (the edges step toward the
// bottom span by whole pixels, so its ends may not be reached, and a row
// where a steep left edge has passed the right one stays empty).
TEST(FillTrapezoid, RandomTrapezoidsHitEachPixelOnce) {
    std::mt19937 rng(17);
    std::uniform_int_distribution<int> x(0, 29), y(0, 19);
    for (int i = 0; i < 300; ++i) {
        const int x1a = x(rng), x1b = x(rng), y1 = y(rng), x2a = x(rng), x2b = x(rng), y2 = y(rng);
        auto b = Trapezoid(30, 20, x1a, x1b, y1, x2a, x2b, y2);
        for (int row = 0; row < 20; ++row) {
            int hits = 0;
            for (int col = 0; col < 30; ++col) {
                ASSERT_LE(At(*b, col, row), 1u);
                hits += int(At(*b, col, row));
            }
            if (row < std::min(y1, y2) || row > std::max(y1, y2)) {
                EXPECT_EQ(hits, 0) << "row " << row;
            }
        }
        const bool firstOnTop = y1 <= y2;
        EXPECT_EQ(At(*b, firstOnTop ? x1a : x2a, std::min(y1, y2)), 1u);
        EXPECT_EQ(At(*b, firstOnTop ? x1b : x2b, std::min(y1, y2)), 1u);
    }
}

TEST(FillTrapezoid, ExtremeCoordinatesStayDefined) {
    auto b = Filled(6, 6, 0);
    RAS_FillTrapezoid(b.get(), 0, 5, -2147483647 - 1, -2147483647 - 1, 2147483647, 2147483647, 1,
                      1.0f, RAS_MODE_ADD);
    RAS_FillTrapezoid(b.get(), 2147483647, -2147483647 - 1, -3, 0, 0, 2, 1, 1.0f, RAS_MODE_ADD);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) EXPECT_LE(At(*b, x, y), 2u);
    }
}

// Copy weights: the shift forms at the quarter steps (as the rectangle fill)
// and the copy operator otherwise, with the colour's own alpha byte (0x80)
// as the alpha channel's source.
struct WeightCase {
    float alpha;
    int mode;
    RAS_pixel expected;
};

class TrapezoidWeight : public ::testing::TestWithParam<WeightCase> {};

TEST_P(TrapezoidWeight, Combines) {
    const WeightCase& c = GetParam();
    auto b = Filled(3, 2, 0x20406080);
    RAS_FillTrapezoid(b.get(), 1, 1, 0, 1, 1, 0, 0x80ff4020, c.alpha, c.mode);
    EXPECT_EQ(At(*b, 1, 0), c.expected);
    EXPECT_EQ(At(*b, 0, 0), 0x20406080u);
    EXPECT_EQ(At(*b, 1, 1), 0x20406080u);
}

INSTANTIATE_TEST_SUITE_P(Table, TrapezoidWeight,
                         ::testing::Values(WeightCase{1.0f, RAS_MODE_COPY, 0x80ff4020},
                                           WeightCase{0.5f, RAS_MODE_COPY, 0x509f5050},
                                           WeightCase{0.25f, RAS_MODE_COPY, 0x386f5868},
                                           WeightCase{0.75f, RAS_MODE_COPY, 0x68ce4838},
                                           WeightCase{0.3f, RAS_MODE_COPY, 0x3d795663},
                                           WeightCase{0.5f, RAS_MODE_MULTIPLY, 0x183f3c48},
                                           WeightCase{1.0f, 6, 0x20406080},
                                           WeightCase{0.0f, RAS_MODE_ADD, 0x20406080}));

TEST(FillTriangle, RightAngle) {
    auto b = Filled(6, 6, 0);
    RAS_FillTriangle(b.get(), 0, 4, 4, 0, 0, 0, 1, 1.0f, RAS_MODE_ADD);
    EXPECT_EQ(Picture(*b, 0), (Rows{"11111.", "1111..", "111...", "11....", "1.....", "......"}));
}

// Corners (x, y) .. (x + w - 1, y + h - 1), in several orders and partly
// outside: the polygon is the filled rectangle.
struct RectCase {
    int x, y, w, h;
};

class PolygonRect : public ::testing::TestWithParam<RectCase> {};

TEST_P(PolygonRect, EqualsTheFilledRectangle) {
    const RectCase& c = GetParam();
    const int l = c.x, t = c.y, r = c.x + c.w - 1, bt = c.y + c.h - 1;
    const std::vector<std::vector<int>> orders = {
        {l, t, r, t, r, bt, l, bt}, {r, bt, l, t, l, bt, r, t}, {l, bt, r, bt, r, t, l, t}};
    auto rect = Filled(12, 9, 0x11111111);
    RAS_FillRect(rect.get(), c.x, c.y, c.w, c.h, 0x00abcdef, 1.0f, RAS_MODE_COPY);
    for (const auto& o : orders) {
        auto poly = Filled(12, 9, 0x11111111);
        const int xs[4] = {o[0], o[2], o[4], o[6]}, ys[4] = {o[1], o[3], o[5], o[7]};
        RAS_FillConvexPolygon(poly.get(), xs, ys, 4, 0x00abcdef, 1.0f, RAS_MODE_COPY);
        EXPECT_TRUE(drawtest::SamePixels(*poly, *rect, 0x00ffffff));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PolygonRect,
                         ::testing::Values(RectCase{2, 1, 5, 4}, RectCase{0, 0, 12, 9},
                                           RectCase{-3, -2, 6, 5}, RectCase{8, 6, 9, 9},
                                           RectCase{3, 3, 2, 2}, RectCase{4, 2, 1, 6}));

// Points sharing one row fill that row between their extremes; outside the
// bitmap nothing, also when the row lies left of it (whose extents once
// reached pixel 0).
TEST(FillConvexPolygon, FlatPolygons) {
    const struct {
        int xs[3], y;
        Rows expected;
    } cases[] = {
        {{5, 1, 3}, 1, {"......", ".11111", "......"}},
        {{-3, 2, 0}, 2, {"......", "......", "111..."}},
        {{-9, -5, -7}, 1, {"......", "......", "......"}},
        {{7, 9, 8}, 0, {"......", "......", "......"}},
        {{1, 2, 3}, 3, {"......", "......", "......"}},
    };
    for (const auto& c : cases) {
        auto b = Filled(6, 3, 0);
        const int ys[3] = {c.y, c.y, c.y};
        RAS_FillConvexPolygon(b.get(), c.xs, ys, 3, 1, 1.0f, RAS_MODE_ADD);
        EXPECT_EQ(Picture(*b, 0), c.expected) << c.xs[0];
    }
}

// Regular polygons at random places, partly outside: every pixel is hit at
// most once, pixels well inside are hit, pixels well outside are not. (Edges
// step by whole pixels from truncated end points, so a fill may lag its ideal
// edge by up to two pixels.)
TEST(FillConvexPolygon, RandomConvexPolygonsHitInsidePixelsOnce) {
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> centre(-5.0, 45.0), radius(1.0, 25.0), turn(0.0, 6.283);
    for (int i = 0; i < 300; ++i) {
        const int n = 3 + i % 10;
        const double cx = centre(rng), cy = centre(rng), r = radius(rng), a0 = turn(rng);
        std::vector<int> xs(n), ys(n);
        for (int k = 0; k < n; ++k) {
            xs[k] = int(std::lround(cx + r * std::cos(a0 + 6.283185307 * k / n)));
            ys[k] = int(std::lround(cy + r * std::sin(a0 + 6.283185307 * k / n)));
        }
        auto b = Filled(40, 40, 0);
        RAS_FillConvexPolygon(b.get(), xs.data(), ys.data(), n, 1, 1.0f, RAS_MODE_ADD);
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 40; ++x) {
                ASSERT_LE(At(*b, x, y), 1u) << "polygon " << i;
                // Signed distance from the pixel to each edge of the (integer) polygon.
                double inside = 1e9;
                for (int k = 0; k < n; ++k) {
                    const int k2 = (k + 1) % n;
                    const double ex = xs[k2] - xs[k], ey = ys[k2] - ys[k], len = std::hypot(ex, ey);
                    if (len == 0) continue;
                    const double d = ((x - xs[k]) * ey - (y - ys[k]) * ex) / len;
                    inside = std::min(inside, -d);
                }
                if (inside > 2.5) {
                    ASSERT_EQ(At(*b, x, y), 1u) << "polygon " << i << " at " << x << "," << y;
                } else if (inside < -2.5) {
                    ASSERT_EQ(At(*b, x, y), 0u) << "polygon " << i << " at " << x << "," << y;
                }
            }
        }
    }
}

// More than 512 points go to the heap: the rectangle's corners repeated 150
// times each still fill the rectangle, and a 1000-point circle fills once.
TEST(FillConvexPolygon, ManyPoints) {
    std::vector<int> xs, ys;
    for (int k = 0; k < 150; ++k) {
        for (auto c : {std::pair<int, int>{2, 1}, {9, 1}, {9, 6}, {2, 6}}) {
            xs.push_back(c.first);
            ys.push_back(c.second);
        }
    }
    auto poly = Filled(12, 9, 0);
    auto rect = Filled(12, 9, 0);
    RAS_FillConvexPolygon(poly.get(), xs.data(), ys.data(), int(xs.size()), 0xff00ff00, 1.0f,
                          RAS_MODE_COPY);
    RAS_FillRect(rect.get(), 2, 1, 8, 6, 0xff00ff00, 1.0f, RAS_MODE_COPY);
    EXPECT_TRUE(drawtest::SamePixels(*poly, *rect));

    xs.clear();
    ys.clear();
    for (int k = 0; k < 1000; ++k) {
        xs.push_back(int(std::lround(30 + 40 * std::cos(k * 0.006283185307))));
        ys.push_back(int(std::lround(20 + 40 * std::sin(k * 0.006283185307))));
    }
    auto b = Filled(60, 60, 0);
    RAS_FillConvexPolygon(b.get(), xs.data(), ys.data(), 1000, 1, 1.0f, RAS_MODE_ADD);
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 60; ++x) ASSERT_LE(At(*b, x, y), 1u);
    }
    EXPECT_EQ(At(*b, 30, 20), 1u);
}

// On a bottom-up bitmap the points are mirrored once: its stored rows hold
// what a top-down bitmap holds for the mirrored shape.
TEST(FillConvexPolygon, FlippedBitmapMirrorsThePointsOnce) {
    rastertest::FlippedBitmap f(10, 8);
    rastertest::Paint(f, [](int, int) { return RAS_pixel(0); });
    auto plain = Filled(10, 8, 0);
    const int xs[5] = {1, 8, 9, 4, 0}, ys[5] = {-1, 1, 5, 9, 4};
    const int mirrored[5] = {8, 6, 2, -2, 3};
    RAS_FillConvexPolygon(&f, xs, ys, 5, 1, 1.0f, RAS_MODE_ADD);
    RAS_FillConvexPolygon(plain.get(), xs, mirrored, 5, 1, 1.0f, RAS_MODE_ADD);
    RAS_FillTrapezoid(&f, 0, 3, 6, 2, 9, 7, 2, 1.0f, RAS_MODE_ADD);
    RAS_FillTrapezoid(plain.get(), 0, 3, 1, 2, 9, 0, 2, 1.0f, RAS_MODE_ADD);
    for (int row = 0; row < 8; ++row) {
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(f.getBits()[row * f.getRowSpan() + x], At(*plain, x, row));
    }
}

TEST(FillConvexPolygon, NothingForFewPointsOrNoBitmap) {
    auto b = Filled(4, 4, 0);
    const int xs[3] = {0, 3, 0}, ys[3] = {0, 0, 3};
    RAS_FillConvexPolygon(b.get(), xs, ys, 2, 1, 1.0f, RAS_MODE_ADD);
    RAS_FillConvexPolygon(b.get(), xs, ys, 3, 1, 1.0f, 7);
    RAS_FillConvexPolygon(b.get(), xs, ys, 3, 1, 0.0f, RAS_MODE_ADD);
    RAS_FillConvexPolygon(nullptr, xs, ys, 3, 1, 1.0f, RAS_MODE_ADD);
    RAS_MemBitmap empty;
    RAS_FillConvexPolygon(&empty, xs, ys, 3, 1, 1.0f, RAS_MODE_ADD);
    EXPECT_EQ(Picture(*b, 0), (Rows{"....", "....", "....", "...."}));
}

} // namespace
