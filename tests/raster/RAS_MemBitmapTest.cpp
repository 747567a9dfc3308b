#include "raster/RAS_MemBitmap.h"

#include "tests/raster/RasterTestBitmaps.h"
#include "toolkit/KIT_Alloc.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>

namespace {

bool Aligned64(const void* p) {
    return (reinterpret_cast<uintptr_t>(p) & 63) == 0;
}

TEST(MemBitmap, EmptyUntilSized) {
    RAS_MemBitmap bm(0, 0, 4);
    EXPECT_EQ(bm.getBits(), nullptr);
    EXPECT_EQ(bm.getWidth(), 0);
    EXPECT_EQ(bm.getHeight(), 0);
    EXPECT_EQ(bm.getRowSpan(), 0);
    RAS_MemBitmap oneSided(5, 0, 4);
    EXPECT_EQ(oneSided.getBits(), nullptr);
}

TEST(MemBitmap, ResizeLifecycle) {
    RAS_MemBitmap bm(0, 0, 4);
    EXPECT_TRUE(bm.resize(10, 10));
    EXPECT_EQ(bm.getRowSpan(), 12);
    EXPECT_EQ(bm.allocatedBytes(), 480);
    EXPECT_TRUE(Aligned64(bm.getBits()));
    EXPECT_FALSE(bm.resize(10, 10)); // same size: nothing changes

    // Smaller and equal needs keep the block; a larger one grows by a quarter.
    RAS_pixel* bits = bm.getBits();
    EXPECT_TRUE(bm.resize(11, 10));
    EXPECT_EQ(bm.getBits(), bits);
    EXPECT_TRUE(bm.resize(20, 10));
    EXPECT_EQ(bm.allocatedBytes(), 1000);
    EXPECT_TRUE(Aligned64(bm.getBits()));
    EXPECT_TRUE(bm.resize(3, 3));
    EXPECT_EQ(bm.allocatedBytes(), 1000);

    EXPECT_TRUE(bm.resize(0, 5));
    EXPECT_EQ(bm.getBits(), nullptr);
    EXPECT_EQ(bm.getWidth(), 0);
    EXPECT_EQ(bm.getHeight(), 0);
    EXPECT_EQ(bm.allocatedBytes(), 0);
}

TEST(MemBitmap, LineAlignment) {
    const struct {
        int linealign, width, span;
    } cases[] = {
        {0, 10, 10},
        {1, 10, 10},
        {2, 9, 10},
        {4, 10, 12},
        {6, 9, 10},
        {8, 10, 16},
        // The mask is capped at 16, not 15.
        {64, 10, 10},
        {64, 20, 36},
    };
    for (const auto& c : cases) {
        RAS_MemBitmap bm(c.width, 2, c.linealign);
        EXPECT_EQ(bm.getRowSpan(), c.span) << c.linealign << " " << c.width;
        ASSERT_NE(bm.getBits(), nullptr);
        // Every pixel of every padded row is writable (checked under ASan).
        for (int i = 0; i < bm.getRowSpan() * bm.getHeight(); ++i) bm.getBits()[i] = 0xffffffff;
    }
}

// A block whose byte count an int cannot hold is a failed resize: a crafted
// 40000 x 40000 picture must not wrap to a short block.
TEST(MemBitmap, OversizedResizeLeavesEmpty) {
    const struct {
        int w, h;
    } cases[] = {{40000, 40000}, {INT_MAX, 1}, {1, INT_MAX}, {INT_MAX, INT_MAX}, {-3, 4}, {4, -3}};
    for (const auto& c : cases) {
        RAS_MemBitmap bm(8, 8, 4);
        EXPECT_TRUE(bm.resize(c.w, c.h));
        EXPECT_EQ(bm.getBits(), nullptr) << c.w << " x " << c.h;
        EXPECT_EQ(bm.getWidth(), 0);
        EXPECT_EQ(bm.getHeight(), 0);
        EXPECT_TRUE(bm.resize(8, 8)); // and it recovers
        EXPECT_NE(bm.getBits(), nullptr);
    }
}

struct FailingHeap {
    static inline int mallocFailures = 0;
    static inline int reallocFailures = 0;
    static void* Malloc(size_t n) { return mallocFailures-- > 0 ? nullptr : std::malloc(n); }
    static void* Realloc(void* p, size_t n) {
        return reallocFailures-- > 0 ? nullptr : std::realloc(p, n);
    }
    FailingHeap(int mallocs, int reallocs) {
        mallocFailures = mallocs;
        reallocFailures = reallocs;
        KIT_SetAllocHooks({&Malloc, &Realloc, nullptr});
    }
    ~FailingHeap() { KIT_ResetAllocHooks(); }
};

TEST(MemBitmap, AllocationFailure) {
    {
        FailingHeap heap(1, 0);
        RAS_MemBitmap bm(10, 10, 4);
        EXPECT_EQ(bm.getBits(), nullptr);
        EXPECT_EQ(bm.getWidth(), 0);
    }
    // Growing from 10 x 10 to 20 x 10: a failed reallocation falls back to a
    // fresh block of exactly the need; when that fails too, 0 x 0.
    const struct {
        int mallocFailures, reallocFailures;
        int64_t allocated;
        int width;
    } cases[] = {{0, 0, 1000, 20}, {0, 1, 800, 20}, {1, 1, 0, 0}};
    for (const auto& c : cases) {
        RAS_MemBitmap bm(10, 10, 4);
        FailingHeap heap(c.mallocFailures, c.reallocFailures);
        EXPECT_TRUE(bm.resize(20, 10));
        EXPECT_EQ(bm.allocatedBytes(), c.allocated);
        EXPECT_EQ(bm.getWidth(), c.width);
        EXPECT_EQ(bm.getHeight(), c.width ? 10 : 0);
        EXPECT_EQ(bm.getBits() != nullptr, c.width != 0);
    }
}

TEST(MemBitmap, FlippedRowsAreAddressedBottomUp) {
    rastertest::FlippedBitmap bm(3, 4);
    EXPECT_EQ(bm.rowAt(0), bm.getBits() + 3 * bm.getRowSpan());
    EXPECT_EQ(bm.rowAt(3), bm.getBits());
    EXPECT_EQ(bm.rowStep(), -intptr_t(bm.getRowSpan()));
    RAS_MemBitmap plain(3, 4);
    EXPECT_EQ(plain.rowAt(2), plain.getBits() + 2 * plain.getRowSpan());
    EXPECT_EQ(plain.rowStep(), intptr_t(plain.getRowSpan()));
}

} // namespace
