#include "raster/RAS_DeltaBlit.h"

#include "raster/RAS_Blit.h"
#include "raster/RAS_TransformBlit.h"
#include "tests/raster/RasterTestBitmaps.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <vector>

namespace {

using namespace rastertest;

void ExpectSame(RAS_IBitmap& a, RAS_IBitmap& b, const char* what) {
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            ASSERT_EQ(At(a, x, y), At(b, x, y)) << what << " at " << x << ", " << y;
}

TEST(DeltaBlit, IdentityStepsAreAPlainBlit) {
    for (int dst : {0, -3, 5})
        ForEachFlip(10, 8, 12, 10, [dst](RAS_IBitmap& src, RAS_IBitmap& out) {
            RAS_MemBitmap want(12, 10);
            PaintUntouched(want);
            RAS_Blit(&want, &src, dst, dst, nullptr, 1.0f, 0);
            RAS_DeltaBlit(&out, &src, dst, dst, 10, 8, 0, 0, 10, 8, 1, 0, 0, 1, 0, 0, true, 1.0f,
                          0);
            ExpectSame(out, want, "identity");
        });
}

// The per-pixel step grows by the per-row change: row j steps (1 + j) columns
// per pixel; a row skipped by clipping still counts.
TEST(DeltaBlit, StepsChangePerRow) {
    RAS_MemBitmap src(32, 8);
    PaintCoded(src);
    for (int dsty : {0, -2}) {
        RAS_MemBitmap dst(8, 6);
        PaintUntouched(dst);
        RAS_DeltaBlit(&dst, &src, 0, dsty, 8, 8, 0, 0, 32, 8, 1, 0, 0, 1, 1, 0, true, 1.0f, 0);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) {
                const int j = y - dsty, sx = x * (1 + j);
                ASSERT_EQ(At(dst, x, y), sx < 32 ? Coded(sx, j) : kUntouched)
                    << x << ", " << y << " from " << dsty;
            }
    }
}

// A per-pixel alpha ramp weights each pixel by its own alpha, clamped to
// 0..1; the source-alpha flag plays no part in it.
TEST(DeltaBlit, AlphaRamp) {
    RAS_MemBitmap src(8, 1), dst(8, 1);
    Paint(src, [](int, int) { return 0x00ffffffu; }); // transparent white
    const struct {
        double a0, dadx;
        int mode;
        int x, red;
    } cases[] = {
        {0.0, 0.125, 0, 4, 128},                         // ia 128
        {0.0, 0.125, 0, 0, 0},                           // ia 0: unchanged
        {0.0, 0.125, RAS_MODE_USE_SOURCE_ALPHA, 4, 128}, // flag ignored
        {-1.0, 0.125, 0, 7, 0},                          // alpha -0.125 clamped to 0
        {1.0, 0.125, 0, 7, 255},                         // alpha 1.875 clamped to 1
        {0.5, 0.00000001, RAS_MODE_USE_SOURCE_ALPHA, 7,
         0}, // nearly constant: the delta blit, which weighs by source alpha
        {0.5, 0.00000001, 0, 7, 128},
    };
    for (const auto& c : cases) {
        Paint(dst, [](int, int) { return 0xff000000u; });
        RAS_DeltaBlitAlpha(&dst, &src, 0, 0, 8, 1, 0, 0, 8, 1, 1, 0, 0, 1, 0, 0, true, c.a0, c.dadx,
                           0, 0, c.mode);
        EXPECT_EQ(RAS_Red(At(dst, c.x, 0)), c.red)
            << c.a0 << " + " << c.dadx << " mode " << c.mode << " x " << c.x;
    }
}

TEST(DeltaBlit, DegenerateArgumentsDrawNothing) {
    RAS_MemBitmap src(8, 8), dst(8, 8);
    PaintCoded(src);
    PaintUntouched(dst);
    const double nan = std::numeric_limits<double>::quiet_NaN(), big = 1e300;
    RAS_DeltaBlit(&dst, &src, 0, 0, 8, 8, 0, 0, -8, 8, 1, 0, 0, 1, 0, 0, true, 1.0f, 0);
    RAS_DeltaBlit(&dst, &src, 0, 0, 8, 8, 0, 0, 8, 8, nan, 0, 0, 1, 0, 0, true, 1.0f, 0);
    RAS_DeltaBlit(&dst, &src, 0, 0, 8, 8, 0, 0, 8, 8, 1, 0, 0, big, 0, 0, false, 1.0f, 0);
    RAS_DeltaBlit(&dst, &src, 0, 0, 8, 8, 1e30f, 0, 8, 8, 1, 0, 0, 1, 0, 0, false, 1.0f, 0);
    RAS_DeltaBlitAlpha(&dst, &src, 0, 0, 8, 8, 0, 0, 8, 8, 1, 0, 0, 1, 0, 0, true, 0.5, 0.1, 0, 0,
                       6);
    RAS_DeltaBlitAlpha(&dst, &src, 0, 0, 8, 8, 0, 0, 8, 8, 1, 0, 0, 1, 0, 0, true, 0.5, nan, 0, 0,
                       0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(At(dst, x, y), kUntouched) << x << ", " << y;
}

// Per-row step changes that grow without bound over a tall destination far
// above the bitmap stay within the walk's arithmetic (UBSan) and draw only
// where samples land.
TEST(DeltaBlit, ExtremeWalksStayDefined) {
    RAS_MemBitmap src(8, 8), dst(8, 8);
    PaintCoded(src);
    RAS_DeltaBlit(&dst, &src, -2000000000, -2000000000, INT_MAX, INT_MAX, 0, 0, 8, 8, 8000, -8000,
                  8000, 8000, 8000, -8000, false, 1.0f, RAS_MODE_FILTER_BILINEAR);
    RAS_DeltaBlitAlpha(&dst, &src, -2000000000, -5, INT_MAX, 20, 0, 0, 8, 8, 0.5, 0.25, 0, 1, 0.01,
                       0.01, false, 0.5, 8000, -8000, 8000, 0);
}

TEST(TransformBlit, IdentityGridsAreAPlainBlit) {
    RAS_MemBitmap src(10, 8);
    PaintCoded(src);
    RAS_MemBitmap want(12, 10);
    PaintUntouched(want);
    RAS_Blit(&want, &src, 1, 1, nullptr, 1.0f, 0);
    // 2 x 2 and 3 x 3 grids on the source corners, as floats, doubles and
    // triples with alpha 1 everywhere.
    const std::vector<float> f2 = {0, 0, 10, 0, 0, 8, 10, 8};
    const std::vector<double> d3 = {0, 0, 5, 0, 10, 0, 0, 4, 5, 4, 10, 4, 0, 8, 5, 8, 10, 8};
    std::vector<double> t3;
    for (size_t i = 0; i < d3.size(); i += 2) t3.insert(t3.end(), {d3[i], d3[i + 1], 1.0});
    for (int form = 0; form < 3; ++form) {
        RAS_MemBitmap dst(12, 10);
        PaintUntouched(dst);
        if (form == 0) RAS_TransformBlit(&dst, &src, 1, 1, 10, 8, f2.data(), 2, 2, 1.0f, 0);
        if (form == 1) RAS_TransformBlit(&dst, &src, 1, 1, 10, 8, d3.data(), 3, 3, 1.0f, 0);
        if (form == 2) RAS_TransformBlit(&dst, &src, 1, 1, 10, 8, t3.data(), 3, 3, 0);
        ExpectSame(dst, want, form == 0 ? "floats" : form == 1 ? "doubles" : "triples");
    }
}

TEST(TransformBlit, CellsFollowTheirCorners) {
    RAS_MemBitmap src(16, 16), dst(8, 8);
    PaintCoded(src);
    PaintUntouched(dst);
    // The right column of cells samples twice as far: its corners sit at
    // source x 4 and 12 for destination x 4 and 8.
    const double points[] = {0, 0, 4, 0, 12, 0, 0, 8, 4, 8, 12, 8};
    RAS_TransformBlit(&dst, &src, 0, 0, 8, 8, points, 3, 2, 1.0f, 0);
    EXPECT_EQ(At(dst, 2, 3), Coded(2, 3));
    EXPECT_EQ(At(dst, 5, 3), Coded(6, 3));
    EXPECT_EQ(At(dst, 7, 7), Coded(10, 7));
    // Grids smaller than 2 x 2 and missing points draw nothing.
    PaintUntouched(dst);
    RAS_TransformBlit(&dst, &src, 0, 0, 8, 8, points, 1, 2, 1.0f, 0);
    RAS_TransformBlit(&dst, &src, 0, 0, 8, 8, static_cast<const double*>(nullptr), 3, 2, 1.0f, 0);
    RAS_TransformBlit(&dst, &src, 0, 0, 8, 8, static_cast<const float*>(nullptr), 3, 2, 1.0f, 0);
    RAS_TransformBlit(&dst, &src, 0, 0, 8, 8, static_cast<const double*>(nullptr), 3, 2, 0);
    EXPECT_EQ(At(dst, 2, 3), kUntouched);
}

} // namespace
