/*
 * Tests the anti-aliased halving blit: each destination pixel sums the four pixels of a 2 x 2
 * source block, each quarter truncated per channel, over min(destination size, source size / 2).
 * Halving in place must match halving a copy.
 */
#include "raster/RAS_HalveBlit.h"

#include "tests/raster/RasterTestBitmaps.h"

#include <gtest/gtest.h>

namespace {

using namespace rastertest;

TEST(HalveBlit, QuartersSummed) {
    RAS_MemBitmap src(5, 5), dst(4, 4);
    PaintUntouched(dst);
    // In a checkerboard each block holds two white and two black pixels: 0xff / 4 = 0x3f, twice
    // gives 0x7e.
    Paint(src, [](int x, int y) { return ((x + y) & 1) ? 0xffffffffu : 0x00000000u; });
    RAS_HalveBlitAA(&dst, &src);
    // min(4, 5 / 2) = 2 in each direction; two of four quarters are 0x3f.
    EXPECT_EQ(At(dst, 0, 0), 0x7e7e7e7eu);
    EXPECT_EQ(At(dst, 1, 1), 0x7e7e7e7eu);
    EXPECT_EQ(At(dst, 2, 0), kUntouched);
    EXPECT_EQ(At(dst, 0, 2), kUntouched);
    Paint(src, [](int, int) { return 0xffffffffu; });
    RAS_HalveBlitAA(&dst, &src);
    // Four truncated quarters give 4 x 0x3f = 0xfc, not 0xff.
    EXPECT_EQ(At(dst, 1, 0), 0xfcfcfcfcu); // each quarter truncated first
}

TEST(HalveBlit, InPlaceAndDegenerate) {
    RAS_MemBitmap bm(8, 8), want(4, 4), copy(8, 8);
    Paint(bm, [](int x, int y) { return RAS_pixel(x * 0x04000010u + y * 0x00100400u); });
    Paint(copy, [&bm](int x, int y) { return At(bm, x, y); });
    RAS_HalveBlitAA(&want, &copy);
    RAS_HalveBlitAA(&bm, &bm);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(At(bm, x, y), At(want, x, y)) << x << ", " << y;
    RAS_MemBitmap tiny(1, 1), empty;
    // These calls with tiny, empty or null bitmaps check only that they return.
    RAS_HalveBlitAA(&want, &tiny); // 1 / 2 = 0: nothing
    RAS_HalveBlitAA(&want, &empty);
    RAS_HalveBlitAA(&empty, &bm);
    RAS_HalveBlitAA(nullptr, &bm);
    RAS_HalveBlitAA(&bm, nullptr);
}

} // namespace
