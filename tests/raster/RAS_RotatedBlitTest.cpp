#include "raster/RAS_RotatedBlit.h"

#include "raster/RAS_Blit.h"
#include "tests/raster/RasterTestBitmaps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace rastertest;

constexpr float kPi = 3.14159265358979f;

void ExpectSame(RAS_IBitmap& a, RAS_IBitmap& b, const char* what) {
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            ASSERT_EQ(At(a, x, y), At(b, x, y)) << what << " at " << x << ", " << y;
}

// Angle 0, equal sizes, no centre offset: pixel for pixel the plain blit, at
// every kind of clipping, from top-down and bottom-up bitmaps alike.
TEST(RotatedBlit, AngleZeroIsAPlainBlit) {
    const struct {
        int dstx, dsty;
        float srcx, srcy, srcw, srch;
        bool clip;
    } cases[] = {
        {0, 0, 0, 0, 10, 8, false}, {4, 3, 0, 0, 10, 8, true}, {-5, -3, 0, 0, 10, 8, false},
        {15, 9, 0, 0, 10, 8, true}, {2, 1, 3, 2, 4, 4, true},  {-2, 6, 3, 2, 5, 6, true},
    };
    for (const auto& c : cases)
        ForEachFlip(10, 8, 20, 12, [&c](RAS_IBitmap& src, RAS_IBitmap& dst) {
            RAS_MemBitmap want(20, 12);
            PaintUntouched(want);
            RAS_BlitArea(&want, &src, c.dstx, c.dsty, int(c.srcx), int(c.srcy), int(c.srcw),
                         int(c.srch), 1.0f, 0);
            RAS_RotatedBlit(&dst, &src, c.dstx, c.dsty, int(c.srcw), int(c.srch), c.srcx, c.srcy,
                            c.srcw, c.srch, 0.0f, c.clip, 1.0f, 0);
            ExpectSame(dst, want, "angle 0");
        });
}

// Each destination pixel samples at its top-left corner, so a half or
// quarter turn (or a mirror) starts its walk on the source's far edge. The
// centre moved half a pixel keeps every sample off the pixel borders, clear
// of the angle's rounding: that first row or column samples outside and
// stays untouched.
TEST(RotatedBlit, TurnsAndMirrors) {
    RAS_MemBitmap src(8, 8);
    PaintCoded(src);
    const struct {
        const char* name;
        float angle;
        int dstx, dsty, dstw, dsth;
        int (*sx)(int i, int j);
        int (*sy)(int i, int j);
    } cases[] = {
        {"half turn", kPi, 0, 0, 8, 8, [](int i, int) { return 8 - i; },
         [](int, int j) { return 8 - j; }},
        {"quarter turn", kPi / 2, 0, 0, 8, 8, [](int, int j) { return j; },
         [](int i, int) { return 8 - i; }},
        {"mirrored across", 0, 8, 0, -8, 8, [](int i, int) { return 8 - i; },
         [](int, int j) { return j; }},
        {"mirrored down", 0, 0, 8, 8, -8, [](int i, int) { return i; },
         [](int, int j) { return 8 - j; }},
    };
    for (const auto& c : cases) {
        RAS_MemBitmap dst(8, 8);
        PaintUntouched(dst);
        RAS_RotatedBlit(&dst, &src, c.dstx, c.dsty, c.dstw, c.dsth, 0, 0, 8, 8, c.angle, true, 1.0f,
                        0, 0.5f, 0.5f);
        for (int j = 0; j < 8; ++j)
            for (int i = 0; i < 8; ++i) {
                const int sx = c.sx(i, j), sy = c.sy(i, j);
                const RAS_pixel want = sx < 8 && sy < 8 ? Coded(sx, sy) : kUntouched;
                ASSERT_EQ(At(dst, i, j), want) << c.name << " at " << i << ", " << j;
            }
    }
}

TEST(RotatedBlit, CentreOffsetAndSourceClip) {
    RAS_MemBitmap src(10, 4), dst(6, 4);
    PaintCoded(src);
    // The centre moved 2 right: the plain blit from column 2.
    PaintUntouched(dst);
    RAS_RotatedBlit(&dst, &src, 0, 0, 6, 4, 0, 0, 6, 4, 0.0f, false, 1.0f, 0, 2.0f, 0.0f);
    EXPECT_EQ(At(dst, 0, 0), Coded(2, 0));
    EXPECT_EQ(At(dst, 5, 3), Coded(7, 3));
    // Clipped to the source rectangle 0..5, columns 6 and 7 are not sampled.
    PaintUntouched(dst);
    RAS_RotatedBlit(&dst, &src, 0, 0, 6, 4, 0, 0, 6, 4, 0.0f, true, 1.0f, 0, 2.0f, 0.0f);
    EXPECT_EQ(At(dst, 3, 1), Coded(5, 1));
    EXPECT_EQ(At(dst, 4, 1), kUntouched);
    EXPECT_EQ(At(dst, 5, 1), kUntouched);
    // Half a pixel left of the source: negative coordinates are outside, not
    // column 0 by truncation toward zero. The same with the bilinear filter.
    for (int mode : {0, int(RAS_MODE_FILTER_BILINEAR)}) {
        PaintUntouched(dst);
        RAS_RotatedBlit(&dst, &src, 0, 0, 6, 4, 0, 0, 6, 4, 0.0f, false, 1.0f, mode, -0.5f, 0.0f);
        EXPECT_EQ(At(dst, 0, 0), kUntouched) << mode;
        EXPECT_NE(At(dst, 1, 0), kUntouched) << mode;
    }
}

TEST(RotatedBlit, DegenerateArgumentsDrawNothing) {
    RAS_MemBitmap src(8, 8), dst(8, 8);
    PaintCoded(src);
    PaintUntouched(dst);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    RAS_RotatedBlit(&dst, &src, 0, 0, 8, 8, 0, 0, -8, 8, 0.3f, true, 1.0f, 0);
    RAS_RotatedBlit(&dst, &src, 0, 0, 8, 8, 0, 0, 8, -8, 0.3f, false, 1.0f, 0);
    RAS_RotatedBlit(&dst, &src, 0, 0, 8, 8, 0, 0, 8, 8, nan, true, 1.0f, 0);
    RAS_RotatedBlit(&dst, &src, 0, 0, 8, 8, nan, 0, 8, 8, 0.0f, true, 1.0f, 0);
    RAS_RotatedBlit(&dst, &src, 0, 0, 0, 8, 0, 0, 8, 8, 0.0f, true, 1.0f, 0);
    RAS_RotatedBlit(&dst, &src, 0, 0, 8, 8, 0, 0, 8, 8, 0.0f, true, 0.0f, 0);
    RAS_RotatedBlit(&dst, &src, 0, 0, 8, 8, 0, 0, 8, 8, 0.0f, true, 1.0f, 6);
    RAS_RotatedBlit(&dst, &src, 0, 0, 1, 1, 0, 0, 1e9f, 1e9f, 1.0f, false, 1.0f, 0);
    RAS_RotatedBlit(&dst, &src, 0, 0, 8, 8, 20, 20, 8, 8, 0.0f, true, 1.0f, 0);
    RAS_RotatedBlit(nullptr, &src, 0, 0, 8, 8, 0, 0, 8, 8, 0.0f, true, 1.0f, 0);
    RAS_RotatedBlit(&dst, nullptr, 0, 0, 8, 8, 0, 0, 8, 8, 0.0f, true, 1.0f, 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(At(dst, x, y), kUntouched) << x << ", " << y;
}

// Turned and mirrored at every position around a small destination, with
// every sampling path: the corners reach below zero and past the source, and
// nothing is read or written outside (ASan).
TEST(RotatedBlit, EveryEdgeAndCorner) {
    RAS_MemBitmap src(5, 4, 1);
    PaintCoded(src);
    for (float angle : {0.0f, 0.4f, kPi / 2, 2.5f, -1.0f})
        for (int mode : {0, int(RAS_MODE_FILTER_BILINEAR), 0x10103})
            for (int size : {-7, 3, 7})
                for (int y = -8; y <= 4; y += 3)
                    for (int x = -8; x <= 4; x += 3) {
                        RAS_MemBitmap dst(4, 4, 1);
                        RAS_RotatedBlit(&dst, &src, x, y, size, size, -1.5f, 0.5f, 7, 3.5f, angle,
                                        false, 0.8f, mode, 0.7f, -0.3f);
                        RAS_RotatedBlit(&dst, &src, x, y, size, -size, 1, 1, 3, 2, angle, true,
                                        1.0f, mode);
                    }
}

TEST(RotatedBlit, OntoItselfAsIfCopiedFirst) {
    RAS_MemBitmap bm(12, 12), copy(12, 12), want(12, 12);
    Paint(bm, [](int x, int y) { return RAS_MakePixel(x * 20, y * 20, x ^ y, 255); });
    RAS_Copy(&copy, &bm);
    RAS_Copy(&want, &bm);
    RAS_RotatedBlit(&want, &copy, 2, 1, 10, 10, 0, 0, 12, 12, 0.6f, false, 1.0f,
                    RAS_MODE_FILTER_BILINEAR);
    RAS_RotatedBlit(&bm, &bm, 2, 1, 10, 10, 0, 0, 12, 12, 0.6f, false, 1.0f,
                    RAS_MODE_FILTER_BILINEAR);
    ExpectSame(bm, want, "onto itself");
}

} // namespace
