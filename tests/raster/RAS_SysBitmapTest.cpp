/*
 * These tests check that RAS_SysBitmap keeps its pixels in a GDI context and exposes that
 * context's memory directly, with each row padded past the width (width 5 gives a row span of 8).
 * resize() returns true only when it leaves a usable bitmap of a new size. Shrinking reuses the
 * context, and growing makes a new one. Empty or overflowing sizes drop the context and leave a 0
 * x 0 bitmap.
 */
#include "raster/RAS_SysBitmap.h"

#include "platform/mac/gdi/Gdi.h"
#include "raster/RAS_Blit.h"
#include "tests/raster/RasterTestBitmaps.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

namespace {

TEST(SysBitmap, ResizeLifecycle) {
    RAS_SysBitmap bm(5, 7);
    ASSERT_NE(bm.getDC(), nullptr);
    EXPECT_EQ(bm.getRowSpan(), 8);
    EXPECT_EQ(bm.getWidth(), 5);
    EXPECT_EQ(bm.getHeight(), 7);
    EXPECT_EQ(bm.getBits(), GdiGetContextBits(bm.getDC()));
    // The pixel memory starts on a 64-byte boundary.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(bm.getBits()) & 63, 0u);
    EXPECT_FALSE(bm.isFlipped());

    // Resizing to the current size changes nothing and returns false.
    EXPECT_FALSE(bm.resize(5, 7));
    GdiContext* const context = bm.getDC();
    EXPECT_TRUE(bm.resize(4, 6)); // fits: the same context
    EXPECT_EQ(bm.getDC(), context);
    EXPECT_EQ(bm.getRowSpan(), 8);
    EXPECT_EQ(bm.getWidth(), 4);

    EXPECT_TRUE(bm.resize(9, 6)); // grows: a new context
    // Width 9 pads to a row span of 12, just as width 5 padded to 8.
    EXPECT_EQ(bm.getRowSpan(), 12);
    ASSERT_NE(bm.getBits(), nullptr);
    for (int i = 0; i < bm.getRowSpan() * bm.getHeight(); ++i)
        bm.getBits()[i] = 0xffffffff; // ASan: all writable

    // 0 x 0 returns false, like any unusable size, yet it still releases the context.
    EXPECT_FALSE(bm.resize(0, 0));
    EXPECT_EQ(bm.getDC(), nullptr);
    EXPECT_EQ(bm.getBits(), nullptr);
    EXPECT_EQ(bm.getWidth(), 0);
    EXPECT_EQ(bm.getRowSpan(), 0);
}

// A size below 1 either way, or one too large to index, is an empty bitmap:
// 0 x 0 without a context, never a negative or half size.
TEST(SysBitmap, UnusableSizesLeaveEmpty) {
    // The last three cases are positive sizes whose pixel counts are too large to index.
    const struct {
        int w, h;
    } cases[] = {{0, 5},        {5, 0}, {-4, 5}, {5, -4}, {0x7ffffffd, 1}, {INT_MAX, INT_MAX},
                 {40000, 40000}};
    for (const auto& c : cases) {
        RAS_SysBitmap bm(8, 8);
        EXPECT_FALSE(bm.resize(c.w, c.h)) << c.w << " x " << c.h;
        EXPECT_EQ(bm.getDC(), nullptr);
        EXPECT_EQ(bm.getBits(), nullptr);
        EXPECT_EQ(bm.getWidth(), 0);
        EXPECT_EQ(bm.getHeight(), 0);
        EXPECT_TRUE(bm.resize(3, 3)); // and recovers
        EXPECT_NE(bm.getBits(), nullptr);
    }
    RAS_SysBitmap empty;
    EXPECT_EQ(empty.getDC(), nullptr);
    EXPECT_EQ(empty.getWidth(), 0);
}

TEST(SysBitmap, BlitsReachTheContextPixels) {
    RAS_SysBitmap sys(6, 3);
    RAS_MemBitmap src(6, 3);
    rastertest::PaintCoded(src);
    RAS_Blit(&sys, &src, 0, 0, nullptr, 1.0f, 0);
    const auto* bits = static_cast<const RAS_pixel*>(GdiGetContextBits(sys.getDC()));
    // Width 6 also pads to a span of 8, so row 2, column 5 sits at index 21. Reading the coded
    // pixel there shows the blit wrote with the context's stride, not the width.
    EXPECT_EQ(bits[2 * 8 + 5], rastertest::Coded(5, 2)); // row span 8
}

} // namespace
