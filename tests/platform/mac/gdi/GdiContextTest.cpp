/*
 * Checks GdiCreateMemoryContext's memory contexts: a zeroed, 64-byte-aligned block of 4 bytes a
 * pixel, shared with the context's CGBitmapContext, whose user space runs downwards like the rows.
 * GdiDeleteContext moves the record into a pool capped at GdiPools::kMaxContexts; while pooled,
 * the record is ignored by every call until the next create reuses it with its fields cleared. The
 * text colour is kept both as the value and as an opaque CGColour built from its bytes, high to
 * low.
 */
#include "platform/mac/gdi/Gdi.h"

#include "platform/mac/gdi/GdiContext.h"
#include "platform/mac/gdi/GdiPools.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

TEST(GdiMemoryContext, RowsAlignmentAndZeroedPixels) {
    struct Size {
        int w, h;
    };
    // Widths of 3 and 257 show the rows carry no padding: bytes per row are exactly 4 x w.
    for (Size s : {Size{3, 2}, Size{1, 1}, Size{536, 315}, Size{257, 3}}) {
        GdiContext* c = GdiCreateMemoryContext(s.w, s.h);
        ASSERT_NE(c, nullptr) << s.w << "x" << s.h;
        auto* bits = static_cast<uint8_t*>(GdiGetContextBits(c));
        ASSERT_NE(bits, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(bits) % 64, 0u);
        EXPECT_EQ(CGBitmapContextGetBytesPerRow(c->cg), size_t(4 * s.w));
        EXPECT_EQ(CGBitmapContextGetData(c->cg), bits);
        // ASSERT stops at the first nonzero byte, so a dirty block reports a single index.
        for (int i = 0; i < 4 * s.w * s.h; ++i) ASSERT_EQ(bits[i], 0) << i;
        GdiDeleteContext(c);
    }
}

// For example, 65536 x 65536 pixels of 4 bytes make 2^34 bytes, and 0x7fffffff x 1 x 4 already
// exceeds an int.
TEST(GdiMemoryContext, RefusesBadAndHugeSizes) {
    struct Size {
        int w, h;
    };
    // Non-positive sizes, and blocks far beyond any surface (the largest
    // sizes would overflow a 32-bit product).
    for (Size s : {Size{0, 5}, Size{5, 0}, Size{-3, 4}, Size{0x7fffffff, 0x7fffffff},
                   Size{65536, 65536}, Size{0x7fffffff, 1}}) {
        EXPECT_EQ(GdiCreateMemoryContext(s.w, s.h), nullptr) << s.w << "x" << s.h;
    }
}

TEST(GdiMemoryContext, UserSpaceGrowsDownwardsLikeTheRows) {
    GdiContext* c = GdiCreateMemoryContext(3, 2);
    // A fill of the user-space pixel (2, 1) lands on row 1, column 2:
    // bytes X R G B in memory.
    CGContextSetRGBFillColor(c->cg, 1, 0.5, 0, 1);
    CGContextFillRect(c->cg, CGRectMake(2, 1, 1, 1));
    auto* bits = static_cast<uint8_t*>(GdiGetContextBits(c));
    // The row span is 3 x 4 = 12 bytes, so row 1 starts at byte 12 and column 2 at +8. Red 1 gives
    // 255, green 0.5 gives 128, and blue gives 0. The 20 bytes before it stay zero, which shows
    // the fill did not land on row 0.
    const uint8_t* p = bits + 12 + 8;
    EXPECT_EQ(p[1], 255);
    EXPECT_EQ(p[2], 128);
    EXPECT_EQ(p[3], 0);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(bits[i], 0) << i;
    }
    GdiDeleteContext(c);
}

TEST(GdiMemoryContext, DeletedRecordsGoToThePoolAndAreIgnored) {
    GdiContext* c = GdiCreateMemoryContext(4, 4);
    // The count is taken relative to the current one, because earlier tests may have left records
    // in the pool.
    int pooled = GdiPools::PooledContexts();
    GdiDeleteContext(c);
    EXPECT_EQ(GdiPools::PooledContexts(), pooled + 1);
    // The pooled record is ignored by every operation.
    EXPECT_EQ(GdiGetContextBits(c), nullptr);
    // A second delete and a setter on the pooled record leave the pool's count unchanged.
    GdiDeleteContext(c);
    GdiSetTextColor(c, 0xFFFFFF);
    EXPECT_EQ(GdiPools::PooledContexts(), pooled + 1);
    // The next context reuses it, zeroed.
    GdiContext* d = GdiCreateMemoryContext(2, 2);
    // The same record comes back, with its pooled flag and text colour fields cleared.
    EXPECT_EQ(d, c);
    EXPECT_FALSE(d->pooled);
    EXPECT_EQ(d->textColour, 0u);
    EXPECT_EQ(d->textCGColour, nullptr);
    GdiDeleteContext(d);

    EXPECT_EQ(GdiGetContextBits(nullptr), nullptr);
    GdiDeleteContext(nullptr);
}

TEST(GdiMemoryContext, PoolKeepsAtMostItsLimit) {
    // Five more than the limit are made and deleted, yet the pool holds exactly kMaxContexts
    // afterwards.
    GdiContext* contexts[GdiPools::kMaxContexts + 5];
    for (GdiContext*& c : contexts) c = GdiCreateMemoryContext(1, 1);
    for (GdiContext* c : contexts) GdiDeleteContext(c);
    EXPECT_EQ(GdiPools::PooledContexts(), GdiPools::kMaxContexts);
}

TEST(GdiMemoryContext, TextColourMakesAnOpaqueCGColour) {
    GdiContext* c = GdiCreateMemoryContext(1, 1);
    GdiSetTextColor(c, 0x336699);
    ASSERT_NE(c->textCGColour, nullptr);
    const CGFloat* v = CGColorGetComponents(c->textCGColour);
    EXPECT_DOUBLE_EQ(v[0], 0x33 / 255.0);
    EXPECT_DOUBLE_EQ(v[1], 0x66 / 255.0);
    EXPECT_DOUBLE_EQ(v[2], 0x99 / 255.0);
    EXPECT_DOUBLE_EQ(v[3], 1.0);
    // Colour 0 gives a red component of 0.0.
    GdiSetTextColor(c, 0); // replaces (and releases) the previous colour
    EXPECT_DOUBLE_EQ(CGColorGetComponents(c->textCGColour)[0], 0.0);
    // The background colour and mode are stored as given.
    GdiSetBkColor(c, 0x123456);
    GdiSetBkMode(c, GDI_BK_OPAQUE);
    EXPECT_EQ(c->bkColour, 0x123456u);
    EXPECT_EQ(c->bkMode, GDI_BK_OPAQUE);
    GdiDeleteContext(c);
}

} // namespace
