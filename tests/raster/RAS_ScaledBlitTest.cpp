/*
 * Checks the scaled blit against an exact-arithmetic model of its nearest sampling. Each table
 * case runs over ForEachFlip's source and destination pairs. Fit clips each axis on its own, and
 * Expected names the source pixel every destination pixel should hold, or the untouched marker.
 * The remaining tests pin down bilinear weights, the shrink box filter, the operators, arguments
 * that must draw nothing, blitting onto itself, and the extension hook, which must see the
 * caller's unclipped arguments.
 */
#include "raster/RAS_ScaledBlit.h"

#include "raster/RAS_Blit.h"
#include "tests/raster/RasterTestBitmaps.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

namespace {

using namespace rastertest;

// One blit's arguments plus a name that also becomes the test name. A negative dstw or dsth
// mirrors that axis.
struct ScaleCase {
    const char* name;
    int dstx, dsty, dstw, dsth;
    float srcx, srcy, srcw, srch;
};

// Source 10 x 8, coded; destination 20 x 12. Steps are binary fractions, so
// the 16.16 walk and exact arithmetic agree.
const ScaleCase kScaleCases[] = {
    {"twice at origin clipped below", 0, 0, 20, 16, 0, 0, 10, 8},
    {"twice left of and above the bitmap", -5, -3, 20, 16, 0, 0, 10, 8},
    {"half size", 2, 2, 5, 4, 0, 0, 10, 8},
    {"sub rectangle twice", 1, 1, 8, 8, 2, 3, 4, 4},
    {"fractional sub rectangle", 0, 0, 8, 8, 2.5f, 1.5f, 4, 4},
    {"source rectangle above left of source", 0, 0, 16, 16, -2, -2, 8, 8},
    {"source rectangle past the right edge", 0, 0, 6, 4, 4, 0, 12, 8},
    {"source rectangle past the bottom edge", 3, 0, 8, 12, 0, 4, 4, 6},
    {"mirrored across", 19, 0, -20, 16, 0, 0, 10, 8},
    {"mirrored down", 0, 11, 20, -16, 0, 0, 10, 8},
    {"mirrored both ways past the corner", 24, 14, -20, -16, 0, 0, 10, 8},
    {"mirrored sub rectangle", 9, 9, -8, -8, 2, 3, 4, 4},
    {"quarter steps", 0, 0, 20, 12, 1, 1, 5, 3},
    {"bottom right corner", 15, 9, 20, 16, 0, 0, 10, 8},
    {"entirely outside", 20, 12, 20, 16, 0, 0, 10, 8},
    {"source rectangle outside source", 0, 0, 8, 8, 10, 8, 4, 4},
    {"zero source width samples one column", 0, 0, 6, 6, 3, 0, 0, 6},
};

// The nearest sample of destination pixel (X, Y) by exact arithmetic, or -1
// for none. Growing walks whose last sample would pass the source's end stop
// one sample short of the end (the blit's own rule); mirrored walks start one
// 16.16 unit inside the far edge.
struct Axis {
    // The destination pixel that takes the first in-range sample; count is how many pixels are
    // drawn from it, and 0 means none.
    int64_t first; // first destination pixel drawn
    int64_t count;
    double start, step;
};

// Samples every destination pixel of one axis in exact arithmetic and keeps the run that lands
// inside the source. Example, "mirrored across" (dst 19, dstw -20, src 0..10): step is -0.5, start
// is 10 - 1/65536, and the walk runs from pixel -1 for 20 pixels, all inside, so pixel 0 (i = 1)
// samples 9.49998 and shows column 9.
Axis Fit(int dst, int dstw, float srcv, float srcw, int size) {
    double start = srcv, step = double(srcw) / dstw;
    int64_t from = dst, count = dstw;
    if (dstw < 0)
        start = double(srcv) + srcw - 1.0 / 65536, from = int64_t(dst) + dstw,
        count = -int64_t(dstw);
    // The source rectangle's end rounded up, capped at the bitmap. For 2.5 + 4 this gives
    // ceil(6.5) = 7. The 1e-6 keeps an end that is a whole number from rounding up past itself.
    const int64_t bound = std::min<int64_t>(size, int64_t(std::ceil(double(srcv) + srcw - 1e-6)));
    Axis a{from, 0, start, step};
    // Pixels whose sample lies in 0..bound-1, before the growing walk's rule.
    int64_t first = -1, last = -2;
    for (int64_t i = 0; i < count; ++i) {
        const double s = start + i * step;
        if (s >= 0 && s < bound) {
            if (first < 0) first = i;
            last = i;
        }
    }
    // No sample lands inside, so count stays 0 and Expected reports every pixel untouched.
    if (first < 0) return a;
    // Only growing walks whose last sample passes the bitmap are cut. Example, "past the right
    // edge" (srcx 4, step 2, size 10): samples 4, 6 and 8 are inside, but floor((10 - 1 - 4) / 2)
    // = 2 keeps only the pixels sampling 4 and 6.
    if (step > 0 && start + (count - 1) * step >= size) {
        // Cut to floor((size - 1 - s_first) / step) pixels from the first.
        const double sFirst = start + first * step;
        last = std::min<int64_t>(last, first + int64_t(std::floor((size - 1 - sFirst) / step)) - 1);
    }
    a.first = from + first;
    a.count = last - first + 1;
    // Rebased so that Expected can index samples from a.first rather than from the unclipped
    // start.
    a.start = start + first * step;
    return a;
}

// The drawn area is the product of the two clipped axes. Inside it, each axis's sample is floored
// to a source pixel.
RAS_pixel Expected(const ScaleCase& c, int x, int y) {
    // 10 and 8 match the 10 x 8 source that ForEachFlip builds for every table case.
    const Axis ax = Fit(c.dstx, c.dstw, c.srcx, c.srcw, 10);
    const Axis ay = Fit(c.dsty, c.dsth, c.srcy, c.srch, 8);
    if (x < ax.first || x >= ax.first + ax.count || y < ay.first || y >= ay.first + ay.count)
        return kUntouched;
    const int sx = int(std::floor(ax.start + (x - ax.first) * ax.step));
    const int sy = int(std::floor(ay.start + (y - ay.first) * ay.step));
    return Coded(sx, sy);
}

class ScaledBlitClipping : public ::testing::TestWithParam<ScaleCase> {};

// All 20 x 12 pixels are compared, so any pixel the blit writes outside the clipped area fails as
// well.
TEST_P(ScaledBlitClipping, NearestSamplesOfTheClippedArea) {
    const ScaleCase& c = GetParam();
    ForEachFlip(10, 8, 20, 12, [&c](RAS_IBitmap& src, RAS_IBitmap& dst) {
        RAS_ScaledBlit(&dst, &src, c.dstx, c.dsty, c.dstw, c.dsth, c.srcx, c.srcy, c.srcw, c.srch,
                       1.0f, 0);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 20; ++x)
                ASSERT_EQ(At(dst, x, y), Expected(c, x, y)) << c.name << " at " << x << ", " << y;
    });
}

// Test names take underscores in place of the case names' spaces, since gtest names may not
// contain spaces.
INSTANTIATE_TEST_SUITE_P(ScaledBlit, ScaledBlitClipping, ::testing::ValuesIn(kScaleCases),
                         [](const ::testing::TestParamInfo<ScaleCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += *p == ' ' ? '_' : *p;
                             return name;
                         });

// A step of 0.5 on both axes copies each source pixel into a 2 x 2 block.
TEST(ScaledBlit, TwiceNearestDuplicatesPixels) {
    RAS_MemBitmap src(4, 3), dst(8, 6);
    PaintCoded(src);
    RAS_ScaledBlit(&dst, &src, 0, 0, 8, 6, 0, 0, 4, 3, 1.0f, 0);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(At(dst, x, y), Coded(x / 2, y / 2)) << x << ", " << y;
}

// Almost equal sizes are a plain blit; with the bilinear filter only at
// (nearly) whole-pixel offsets.
TEST(ScaledBlit, EqualSizeIsABlit) {
    RAS_MemBitmap src(100, 100), dst(100, 100);
    // Each pixel holds twice its column, so a read value shows which column was sampled: 20 means
    // column 10.
    Paint(src, [](int x, int y) { return RAS_pixel(x * 2); });
    RAS_ScaledBlit(&dst, &src, 0, 0, 100, 100, 0, 0, 100.0005f, 100, 1.0f,
                   RAS_MODE_FILTER_BILINEAR);
    EXPECT_EQ(At(dst, 10, 10), 20u);
    RAS_ScaledBlit(&dst, &src, 0, 0, 100, 100, 1.02f, 0, 100, 100, 1.0f, RAS_MODE_FILTER_BILINEAR);
    EXPECT_EQ(At(dst, 10, 10), 22u); // 1.02 counts as 1
    RAS_ScaledBlit(&dst, &src, 0, 0, 100, 100, 0.6f, 0, 100, 100, 1.0f, 0);
    EXPECT_EQ(At(dst, 10, 10), 22u); // nearest: rounded to 1
    // 0.25 with the filter resamples: 20 x 0.75 + 22 x 0.25.
    RAS_ScaledBlit(&dst, &src, 0, 0, 100, 100, 0.25f, 0, 100, 100, 1.0f, RAS_MODE_FILTER_BILINEAR);
    EXPECT_EQ(At(dst, 10, 10), 20u);
    // 20 x 49152 + 22 x 16384 = 1343488, and shifted right by 16 that is 20.5, truncated to 20.
    // This is why 20 is expected above.
    EXPECT_EQ(At(dst, 10, 10) & 0xff, (20u * 49152 + 22u * 16384) >> 16);
}

// Scaling 2 x 2 up to 4 x 4 steps 0.5 per pixel, so odd pixels sample halfway between source
// pixels. Pixels 2 and 3 sample at or past the last column or row and take it whole.
TEST(ScaledBlit, BilinearWeights) {
    // 2 x 2 source, blue 0 / 100 across, green 0 / 200 down.
    RAS_MemBitmap src(2, 2), dst(4, 4);
    Paint(src, [](int x, int y) { return RAS_MakePixel(0, y * 200, x * 100, 255); });
    RAS_ScaledBlit(&dst, &src, 0, 0, 4, 4, 0, 0, 2, 2, 1.0f, RAS_MODE_FILTER_BILINEAR);
    const struct {
        int x, y, blue, green;
    } cases[] = {
        {0, 0, 0, 0},     {1, 0, 50, 0},    {1, 1, 50, 100}, // inside: a half step each way
        {2, 1, 100, 100}, {3, 1, 100, 100},                  // last column: along y only
        {1, 2, 50, 200},  {3, 3, 100, 200},                  // last row; last corner
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RAS_Blue(At(dst, c.x, c.y)), c.blue) << c.x << ", " << c.y;
        EXPECT_EQ(RAS_Green(At(dst, c.x, c.y)), c.green) << c.x << ", " << c.y;
        EXPECT_EQ(RAS_Alpha(At(dst, c.x, c.y)), 255);
    }
}

// Shrinking by 1.7 or more with the filter averages a box around the nearest
// sample: 3 x 3 up to a step of 3, else 5 x 5; taps outside are left out.
TEST(ScaledBlit, ShrinkBoxFilter) {
    // For columns below 256, blue equals the column number, so the box averages in the table read
    // directly as column positions.
    RAS_MemBitmap src(300, 300);
    Paint(src, [](int x, int y) { return RAS_MakePixel(0, y % 256, x % 256, 255); });
    const struct {
        int size, mode, x, blue;
    } cases[] = {
        {100, RAS_MODE_FILTER_BILINEAR, 10, 30}, // (29 + 30 + 31) / 3
        {100, RAS_MODE_FILTER_BILINEAR, 0, 0},   // taps 0 and 1: 1 / 2 truncated
        {50, RAS_MODE_FILTER_BILINEAR, 10, 60},  // 5 x 5 around 60
        {50, RAS_MODE_FILTER_BILINEAR, 0, 1},    // taps 0, 1, 2
        {100, 0, 10, 30},                        // nearest
        {100, 0, 33, 99},
    };
    for (const auto& c : cases) {
        RAS_MemBitmap dst(c.size, c.size);
        // Only row 1 is checked, and only its blue and alpha, so each case tests the horizontal
        // taps.
        RAS_ScaledBlit(&dst, &src, 0, 0, c.size, c.size, 0, 0, 300, 300, 1.0f, c.mode);
        EXPECT_EQ(RAS_Blue(At(dst, c.x, 1)), c.blue)
            << c.size << " mode " << c.mode << " x " << c.x;
        EXPECT_EQ(RAS_Alpha(At(dst, c.x, 1)), 255);
    }
}

TEST(ScaledBlit, OperatorsAndWholePixelPaths) {
    RAS_MemBitmap src(2, 2), dst(4, 4);
    // An all-white source makes the result independent of where it is sampled, leaving only the
    // operator and the alpha to decide it.
    Paint(src, [](int, int) { return 0xffffffffu; });
    const struct {
        float alpha;
        int mode;
        RAS_pixel want;
    } cases[] = {
        {0.5f, 0, 0x7f7f7f7f},                        // nearest halving
        {0.5f, RAS_MODE_FILTER_BILINEAR, 0x80808080}, // the copy operator
        {1.0f, RAS_MODE_ADD, 0xffffffff},
        {1.0f, RAS_MODE_MULTIPLY, 0x00000000},
        {1.0f, 6, 0x00000000}, // no operator
        {0.0f, 0, 0x00000000},
    };
    for (const auto& c : cases) {
        // Repainted black for every case, so each operator starts from the same destination.
        Paint(dst, [](int, int) { return 0u; });
        RAS_ScaledBlit(&dst, &src, 0, 0, 4, 4, 0, 0, 2, 2, c.alpha, c.mode);
        // (3, 3) is the destination's last pixel, which samples the source's last row and column.
        EXPECT_EQ(At(dst, 3, 3), c.want) << "mode " << c.mode << " alpha " << c.alpha;
    }
}

// Zero or negative sizes, NaN, infinity, huge values and an int range whose sum ends at -1 must
// all leave every pixel untouched. Each case runs with both nearest and bilinear sampling.
TEST(ScaledBlit, DegenerateArgumentsDrawNothing) {
    RAS_MemBitmap src(10, 8), dst(20, 12);
    PaintCoded(src);
    PaintUntouched(dst);
    const float nan = std::numeric_limits<float>::quiet_NaN(),
                inf = std::numeric_limits<float>::infinity();
    const struct {
        int dstx, dsty, dstw, dsth;
        float srcx, srcy, srcw, srch;
    } cases[] = {
        {0, 0, 0, 10, 0, 0, 10, 8},
        {0, 0, 10, 0, 0, 0, 10, 8},
        {0, 0, 20, 12, 0, 0, -10, 8},
        {0, 0, 20, 12, 0, 0, 10, -8},
        {19, 0, -20, 12, 10, 0, -10, 8},
        {0, 0, 20, 12, nan, 0, 10, 8},
        {0, 0, 20, 12, 0, 0, inf, 8},
        {0, 0, 20, 12, -1e30f, 0, 10, 8},
        {INT_MIN, 0, INT_MAX, 12, 0, 0, 10, 8},
        {0, 0, 20, 12, 0, 0, 1e30f, 1e30f},
    };
    for (const auto& c : cases) {
        RAS_ScaledBlit(&dst, &src, c.dstx, c.dsty, c.dstw, c.dsth, c.srcx, c.srcy, c.srcw, c.srch,
                       1.0f, 0);
        RAS_ScaledBlit(&dst, &src, c.dstx, c.dsty, c.dstw, c.dsth, c.srcx, c.srcy, c.srcw, c.srch,
                       1.0f, RAS_MODE_FILTER_BILINEAR);
    }
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x) ASSERT_EQ(At(dst, x, y), kUntouched) << x << ", " << y;
    // Null bitmaps: here the test only requires the calls to return.
    RAS_ScaledBlit(nullptr, &src, 0, 0, 4, 4, 0, 0, 2, 2, 1.0f, 0);
    RAS_ScaledBlit(&dst, nullptr, 0, 0, 4, 4, 0, 0, 2, 2, 1.0f, 0);
}

// Every sampling path at positions all around a small destination, with
// fractional and mirrored source rectangles: clean under ASan, and only the
// destination's own pixels change.
TEST(ScaledBlit, EveryEdgeAndCorner) {
    RAS_MemBitmap src(5, 4, 1);
    PaintCoded(src);
    for (int mode : {0, int(RAS_MODE_FILTER_BILINEAR), 0x10103, 2})
        for (int size : {-9, -3, 2, 9})
            for (float from : {-1.5f, 0.0f, 0.75f, 3.25f})
                for (int y = -10; y <= 5; y += 3)
                    for (int x = -10; x <= 5; x += 3) {
                        RAS_MemBitmap dst(4, 4, 1);
                        // The source rectangle runs from `from` up to the source's far edges, 5
                        // and 4, so it starts fractional, negative or near the end.
                        RAS_ScaledBlit(&dst, &src, x, y, size, size, from, from, 5 - from, 4 - from,
                                       0.7f, mode);
                        // Stretched four times wider than tall, with a fixed four-column source,
                        // so that the two axes take different clipping paths.
                        RAS_ScaledBlit(&dst, &src, x, y, size * 4, size, from, 0, 4, 4, 1.0f, mode);
                    }
}

TEST(ScaledBlit, OntoItselfAsIfCopiedFirst) {
    for (int mode : {0, int(RAS_MODE_FILTER_BILINEAR)}) {
        RAS_MemBitmap bm(16, 16), copy(16, 16), want(16, 16);
        Paint(bm, [](int x, int y) { return RAS_MakePixel(x * 16, y * 16, x ^ y, 255); });
        RAS_Copy(&copy, &bm);
        RAS_Copy(&want, &bm);
        // The expected result reads from a separate copy, so blitting bm onto itself must match a
        // blit that read every source pixel before writing any.
        RAS_ScaledBlit(&want, &copy, 3, 2, 13, 14, 0.5f, 0.5f, 9, 7, 1.0f, mode);
        RAS_ScaledBlit(&bm, &bm, 3, 2, 13, 14, 0.5f, 0.5f, 9, 7, 1.0f, mode);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) ASSERT_EQ(At(bm, x, y), At(want, x, y)) << x << ", " << y;
    }
}

TEST(ScaledBlit, HookSeesTheCallersArguments) {
    HookBitmap dst(20, 12, {RAS_EXT_SCALEDBLIT}, 1);
    PaintUntouched(dst);
    RAS_MemBitmap src(10, 8);
    // Mirrored width, negative dsty and fractional srcx are chosen so that any clipping or
    // normalising before the hook would show in the recorded request.
    RAS_ScaledBlit(&dst, &src, 19, -2, -20, 16, 1.5f, 0, 8, 8, 0.5f, 0x100);
    ASSERT_EQ(dst.requests, std::vector<int>{RAS_EXT_SCALEDBLIT});
    const RAS_ExtScaledBlit& r = dst.lastScaledBlit;
    EXPECT_EQ(r.src, &src);
    EXPECT_EQ(r.dstx, 19);
    EXPECT_EQ(r.dsty, -2);
    EXPECT_EQ(r.dstw, -20);
    EXPECT_EQ(r.dsth, 16);
    EXPECT_EQ(r.srcx, 1.5f);
    EXPECT_EQ(r.srcw, 8.0f);
    EXPECT_EQ(r.alpha, 0.5f);
    EXPECT_EQ(r.mode, 0x100);
    // The hook accepted the request, so the blit itself drew nothing afterwards.
    EXPECT_EQ(At(dst, 5, 5), kUntouched);
}

// A bitmap without pixels in memory is still asked by its hook, as the
// destination and through the source it is handed; declined, nothing is
// drawn and nothing is read.
TEST(ScaledBlit, HookOfABitmapWithoutPixels) {
    RAS_MemBitmap src(10, 8);
    PixellessHookBitmap screen(20, 12, {RAS_EXT_SCALEDBLIT}, 1);
    RAS_ScaledBlit(&screen, &src, 0, 0, 20, 16, 0, 0, 10, 8, 1.0f, 0x100);
    EXPECT_EQ(screen.requests, std::vector<int>{RAS_EXT_SCALEDBLIT});

    PixellessHookBitmap offscreen(10, 8, {}, 0);
    HookBitmap dst(20, 12, {RAS_EXT_SCALEDBLIT}, 1);
    // The request must carry the pixelless source as it was handed in.
    RAS_ScaledBlit(&dst, &offscreen, 0, 0, 20, 16, 0, 0, 10, 8, 1.0f, 0x100);
    ASSERT_EQ(dst.requests, std::vector<int>{RAS_EXT_SCALEDBLIT});
    EXPECT_EQ(dst.lastScaledBlit.src, &offscreen);

    HookBitmap plain(20, 12, {RAS_EXT_SCALEDBLIT}, 0);
    PaintUntouched(plain);
    RAS_ScaledBlit(&plain, &offscreen, 0, 0, 20, 16, 0, 0, 10, 8, 1.0f, 0x100);
    // The destination declines, and the source has no pixels to read, so the blit falls back to
    // drawing nothing.
    EXPECT_EQ(At(plain, 0, 0), kUntouched);
}

} // namespace
