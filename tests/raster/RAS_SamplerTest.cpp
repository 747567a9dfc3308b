#include "raster/RAS_Sampler.h"

#include "tests/raster/RasterTestBitmaps.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace rastertest;

// The vector row against the reference at fractions all over 0..65535 in
// both directions, over every row (the last one included) and up to the
// last column, for top-down and bottom-up windows.
TEST(Sampler, BilinearRowEqualsReference) {
    RAS_MemBitmap plain(37, 9);
    FlippedBitmap flipped(37, 9);
    uint32_t seed = 12345;
    Paint(plain, [&seed](int, int) { return seed = seed * 1664525u + 1013904223u; });
    Paint(flipped, [&plain](int x, int y) { return At(plain, x, y); });
    for (RAS_IBitmap* bm :
         {static_cast<RAS_IBitmap*>(&plain), static_cast<RAS_IBitmap*>(&flipped)}) {
        const RAS_SampleWindow w{bm->rowAt(0), bm->rowStep(), 37, 9};
        for (int64_t t = 0; t < 9 * 65536; t += 4099)
            for (int64_t step : {int64_t(1), int64_t(0x4d3f), int64_t(0x10000), int64_t(0x2b7e1),
                                 int64_t(-0x3a51)}) {
                // As many samples as fit from the start, up to 160.
                const int64_t start = step > 0 ? 0x1357 : 36 * 65536 + 0xfff0;
                int n = 0;
                while (n < 160 && start + n * step >= 0 && ((start + n * step) >> 16) < 37) ++n;
                std::vector<RAS_pixel> fast(n), ref(n);
                RAS_SampleBilinearRow(w, start, step, t, n, fast.data());
                RAS_SampleBilinearRowRef(w, start, step, t, n, ref.data());
                ASSERT_EQ(fast, ref) << "t " << t << " step " << step;
            }
    }
}

TEST(Sampler, OutsideIsNeverRead) {
    RAS_MemBitmap bm(3, 2);
    PaintCoded(bm);
    const RAS_SampleWindow w{bm.rowAt(0), bm.rowStep(), 2, 2}; // column 2 is outside the window
    RAS_pixel p = kUntouched;
    const struct {
        int64_t s, t;
        bool inside;
    } cases[] = {{0, 0, true},           {-1, 0, false},        {0, -1, false},
                 {2 * 65536, 0, false},  {0, 2 * 65536, false}, {65536 + 0x8000, 0x8000, true},
                 {-65536, -65536, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(RAS_SampleNearest(w, c.s, c.t, &p), c.inside) << c.s << ", " << c.t;
        EXPECT_EQ(RAS_SampleBilinear(w, c.s, c.t, &p), c.inside) << c.s << ", " << c.t;
    }
    // The last column mixes only downwards, never with column 2.
    ASSERT_TRUE(RAS_SampleBilinear(w, 65536 + 0x8000, 0, &p));
    EXPECT_EQ(p, Coded(1, 0));
}

} // namespace
