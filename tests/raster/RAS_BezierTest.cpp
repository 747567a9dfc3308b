#include "raster/RAS_Bezier.h"

#include "raster/RAS_Hooks.h"
#include "tests/raster/DrawTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using drawtest::At;
using drawtest::Filled;

namespace {

using Curve = std::function<std::pair<double, double>(double)>;

// Every drawn pixel lies within reach of the curve (sampled densely), and
// the curve's visible points each have a drawn pixel near them.
void ExpectFollows(RAS_IBitmap& b, const Curve& curve, double reach) {
    std::vector<std::pair<double, double>> samples;
    for (int i = 0; i <= 2000; ++i) samples.push_back(curve(i / 2000.0));
    int drawn = 0;
    for (int y = 0; y < b.getHeight(); ++y) {
        for (int x = 0; x < b.getWidth(); ++x) {
            if (!At(b, x, y)) continue;
            ++drawn;
            double nearest = std::numeric_limits<double>::max();
            for (const auto& s : samples)
                nearest = std::min(nearest, std::hypot(s.first - x, s.second - y));
            EXPECT_LT(nearest, reach) << x << "," << y;
        }
    }
    EXPECT_GT(drawn, 0);
    for (const auto& s : samples) {
        if (s.first < 1 || s.second < 1 || s.first > b.getWidth() - 2 ||
            s.second > b.getHeight() - 2)
            continue;
        bool near = false;
        for (int dy = -2; dy <= 2 && !near; ++dy) {
            for (int dx = -2; dx <= 2 && !near; ++dx) {
                const int x = int(s.first) + dx, y = int(s.second) + dy;
                near = x >= 0 && y >= 0 && x < b.getWidth() && y < b.getHeight() && At(b, x, y);
            }
        }
        EXPECT_TRUE(near) << "curve point " << s.first << "," << s.second;
    }
}

TEST(DrawQBezier, FollowsTheCurveFromEitherEndAndClips) {
    const double sx = -6, sy = 16, cx = 12, cy = -10, ex = 34, ey = 14; // crosses both side edges
    const Curve q = [&](double t) {
        return std::make_pair((1 - t) * (1 - t) * sx + 2 * t * (1 - t) * cx + t * t * ex,
                              (1 - t) * (1 - t) * sy + 2 * t * (1 - t) * cy + t * t * ey);
    };
    for (bool aa : {false, true}) {
        auto b = Filled(26, 18, 0);
        auto back = Filled(26, 18, 0);
        RAS_DrawQBezier(b.get(), sx, sy, cx, cy, ex, ey, 0xffffffff, 1.0f, RAS_MODE_COPY, aa, 0.5f);
        RAS_DrawQBezier(back.get(), ex, ey, cx, cy, sx, sy, 0xffffffff, 1.0f, RAS_MODE_COPY, aa,
                        0.5f);
        EXPECT_TRUE(drawtest::SamePixels(*b, *back));
        ExpectFollows(*b, q, 2.0);
    }
    // A tolerance of 0 or less counts as 1.
    auto one = Filled(26, 18, 0);
    auto zero = Filled(26, 18, 0);
    RAS_DrawQBezier(one.get(), 1, 1, 10, 16, 20, 2, 0xffffffff, 1.0f, RAS_MODE_COPY, false, 1.0f);
    RAS_DrawQBezier(zero.get(), 1, 1, 10, 16, 20, 2, 0xffffffff, 1.0f, RAS_MODE_COPY, false, -3.0f);
    EXPECT_TRUE(drawtest::SamePixels(*one, *zero));
}

TEST(DrawCBezier, FollowsTheCurveFromEitherEndAndClips) {
    const double p[8] = {-5, 3, 8, 30, 20, -12, 33, 10};
    const Curve c = [&](double t) {
        const double s = 1 - t;
        return std::make_pair(
            s * s * s * p[0] + 3 * s * s * t * p[2] + 3 * s * t * t * p[4] + t * t * t * p[6],
            s * s * s * p[1] + 3 * s * s * t * p[3] + 3 * s * t * t * p[5] + t * t * t * p[7]);
    };
    for (bool aa : {false, true}) {
        auto b = Filled(26, 18, 0);
        auto back = Filled(26, 18, 0);
        RAS_DrawCBezier(b.get(), p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], ~0u, 1.0f,
                        RAS_MODE_COPY, aa, 0.5f);
        RAS_DrawCBezier(back.get(), p[6], p[7], p[4], p[5], p[2], p[3], p[0], p[1], ~0u, 1.0f,
                        RAS_MODE_COPY, aa, 0.5f);
        EXPECT_TRUE(drawtest::SamePixels(*b, *back));
        ExpectFollows(*b, c, 2.5);
    }
}

TEST(DrawCBezier, HookAndInvalidInput) {
    drawtest::RecordingHook<RAS_ExtCBezier> h(RAS_EXT_CBEZIER);
    RAS_DrawCBezier(&h, 0, 0, 1, 2, 3, 1, 3, 3, ~0u, 1.0f, RAS_MODE_COPY, true, 0.25f);
    EXPECT_EQ(h.requests, std::vector<int>{RAS_EXT_CBEZIER});
    EXPECT_EQ(h.record.yctl1, 2.0f);
    EXPECT_EQ(h.record.tolerance, 0.25f);
    EXPECT_EQ(At(h, 0, 0), 0u);
    auto b = Filled(8, 8, 0);
    const float nan = std::nanf("");
    RAS_DrawCBezier(b.get(), nan, 0, 1, 2, 3, 1, 3, 3, ~0u, 1.0f, RAS_MODE_COPY, true, 1.0f);
    RAS_DrawQBezier(b.get(), 0, 0, nan, 2, 3, 3, ~0u, 1.0f, RAS_MODE_COPY, true, 1.0f);
    RAS_FillCBezier(b.get(), 0, 0, 1, 2, 3, 1, 3, 3, nan, ~0u, 1.0f, RAS_MODE_COPY, 1.0f);
    RAS_DrawCBezier(b.get(), -30, 0, -20, 2, -10, 1, -5, 3, ~0u, 1.0f, RAS_MODE_COPY, true,
                    1.0f); // left of 0
    EXPECT_TRUE(drawtest::SamePixels(*b, *Filled(8, 8, 0)));
    RAS_DrawQBezier(b.get(), 0, 0, 1e30f, 2, 3, 3, 1, 1.0f, RAS_MODE_ADD, true,
                    1e-30f); // segments limited
}

// A flat curve along row 2 filled down to row 6 is the rectangle between
// them, each pixel once; the column form is the same transposed.
TEST(FillCBezier, FillsBetweenTheCurveAndTheBase) {
    auto rows = Filled(14, 10, 0);
    RAS_FillCBezier(rows.get(), 1, 2, 4, 2, 8, 2, 11, 2, 6.0f, 1, 1.0f, RAS_MODE_ADD, 1.0f);
    auto columns = Filled(10, 14, 0);
    RAS_FillCBezierX(columns.get(), 2, 1, 2, 4, 2, 8, 2, 11, 6.0f, 1, 1.0f, RAS_MODE_ADD, 1.0f);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 14; ++x) {
            const bool inside = x >= 1 && x <= 11 && y >= 2 && y <= 6;
            EXPECT_EQ(At(*rows, x, y), inside ? 1u : 0u) << x << "," << y;
            EXPECT_EQ(At(*columns, y, x), inside ? 1u : 0u) << x << "," << y;
        }
    }
}

// A curve crossing its base fills on both sides, by triangles in the strip
// where it crosses, and stays between the curve and the base.
TEST(FillCBezier, CrossingTheBase) {
    auto b = Filled(24, 14, 0);
    RAS_FillCBezier(b.get(), 0, 1, 8, 1, 14, 12, 22, 12, 6.0f, 1, 1.0f, RAS_MODE_ADD, 1.0f);
    EXPECT_NE(At(*b, 3, 4), 0u);  // above the base, under the curve's start
    EXPECT_NE(At(*b, 20, 9), 0u); // below the base, over the curve's end
    EXPECT_EQ(At(*b, 3, 9), 0u);  // below the base at the start
    EXPECT_EQ(At(*b, 20, 3), 0u); // above the base at the end
    for (int y = 0; y < 14; ++y) {
        for (int x = 0; x < 24; ++x) EXPECT_LE(At(*b, x, y), 2u);
    }
}

// A crossing whose ends lie far above and far below the bitmap (held at
// +-2^30, so 2^31 apart) splits its strip where it meets the base, at x 10:
// below the base the fill runs from there to the strip's end.
TEST(FillCBezier, CrossingBetweenFarEnds) {
    auto b = Filled(24, 14, 0);
    RAS_FillCBezier(b.get(), 0, -3e9f, 5, -1.5e9f, 15, 1.5e9f, 20, 3e9f, 5.0f, 1, 1.0f,
                    RAS_MODE_ADD, 1e12f);
    for (int x = 0; x < 24; ++x) EXPECT_EQ(At(*b, x, 8), x >= 10 && x <= 20 ? 1u : 0u) << x;
    EXPECT_EQ(At(*b, 15, 2), 0u);
}

} // namespace
