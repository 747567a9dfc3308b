/*
 * Checks which drawing calls take heap memory. One test counts allocations around a run of drawing
 * calls; they must take none until a polygon of 513 points and an in-place blur 1025 pixels wide.
 * The other test installs an allocation hook that can fail, and checks that those two calls then
 * leave the bitmap as it was. The fixture sets the hook before each test and resets it afterwards,
 * so later tests allocate normally.
 */
#include "raster/RAS_Arc.h"
#include "raster/RAS_Bezier.h"
#include "raster/RAS_Blur.h"
#include "raster/RAS_Circle.h"
#include "raster/RAS_DashedLine.h"
#include "raster/RAS_FLine.h"
#include "raster/RAS_Fill.h"
#include "raster/RAS_Glyph.h"
#include "raster/RAS_Line.h"
#include "raster/RAS_PixelOps.h"
#include "raster/RAS_Polygon.h"
#include "raster/RAS_Rect.h"
#include "tests/raster/DrawTestSupport.h"
#include "tests/support/AllocCounter.h"
#include "toolkit/KIT_Alloc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Points of a convex polygon around (30, 30).
void RoundPolygon(int count, std::vector<int>* xs, std::vector<int>* ys) {
    // Spaces count points evenly on a circle of radius 25 about (30, 30), 6.283185307 being two
    // pi, and rounds them to ints.
    for (int k = 0; k < count; ++k) {
        xs->push_back(int(std::lround(30 + 25 * std::cos(k * 6.283185307 / count))));
        ys->push_back(int(std::lround(30 + 25 * std::sin(k * 6.283185307 / count))));
    }
}

// Drawing allocates nothing, except a polygon of more than 512 points and an
// in-place blur wider than 1024 pixels.
TEST(DrawAllocation, OnlyLargePolygonsAndWideInPlaceBlursAllocate) {
    // 1100 pixels wide so a blur of 1025 columns fits.
    auto b = drawtest::Random(1100, 60, 3);
    std::vector<int> xs, ys, bigX, bigY;
    // 512 and 513 points sit on either side of the count above which the polygon fill allocates.
    RoundPolygon(512, &xs, &ys);
    RoundPolygon(513, &bigX, &bigY);
    const uint8_t map[4] = {10, 200, 255, 0};
    {
        testsupport::AllocCounter counter;
        RAS_FillRect(b.get(), 3, 4, 50, 20, 0x80ff0000, 0.3f, RAS_MODE_ADD);
        RAS_Clear(b.get(), 0);
        RAS_GradRect(b.get(), 0, 0, 20, 20, 0, 0, 0, 1, 0.01f, 0, 0, 0, 0, 0.02f, 0, 0,
                     RAS_MODE_COPY);
        RAS_PutPixel(b.get(), 1, 1, ~0u, 0.3f, RAS_MODE_OVERLAY);
        RAS_DrawGlyph(b.get(), 5, 5, ~0u, map, 2, 2, 1.0f, RAS_MODE_COPY);
        // Source and destination are the same bitmap, so this is an in-place blur at the widest
        // size that takes no memory.
        RAS_Blur(b.get(), b.get(), 0, 0, 0, 0, 1024, 60);
        for (bool aa : {false, true}) {
            RAS_Line(b.get(), 0, 0, 300, 47, ~0u, 0.7f, RAS_MODE_COPY, aa);
            RAS_FLine(b.get(), 0.5f, 0.2f, 300.7f, 47.1f, ~0u, 0.7f, RAS_MODE_COPY, aa);
            RAS_Circle(b.get(), 40, 30, 20.5f, ~0u, 1.0f, RAS_MODE_COPY, aa);
            RAS_FillCircle(b.get(), 40, 30, 20.5f, ~0u, 1.0f, RAS_MODE_COPY, aa);
            RAS_Arc(b.get(), 40, 30, 20.5f, 1.0f, 4.0f, ~0u, 1.0f, RAS_MODE_COPY, aa);
            RAS_RoundRect(b.get(), 2, 2, 60, 40, 8, ~0u, 1.0f, RAS_MODE_COPY, aa);
            RAS_DrawCBezier(b.get(), 0, 0, 30, 60, 60, -10, 90, 40, ~0u, 1.0f, RAS_MODE_COPY, aa,
                            1.0f);
        }
        RAS_DashedLine(b.get(), 0, 3, 500, 3, 4, 2, ~0u, 1.0f, RAS_MODE_COPY, false);
        RAS_FillConvexPolygon(b.get(), xs.data(), ys.data(), 512, ~0u, 1.0f, RAS_MODE_COPY);
        RAS_FillCBezier(b.get(), 0, 0, 30, 60, 60, -10, 90, 40, 30, ~0u, 1.0f, RAS_MODE_COPY, 1.0f);
        EXPECT_EQ(counter.Count(), 0);
        // One working block each, allocated and freed within the call.
        RAS_FillConvexPolygon(b.get(), bigX.data(), bigY.data(), 513, ~0u, 1.0f, RAS_MODE_COPY);
        // The count includes frees: each allocating call adds two, its block and its release.
        EXPECT_EQ(counter.Count(), 2);
        RAS_Blur(b.get(), b.get(), 0, 0, 0, 0, 1025, 60);
        EXPECT_EQ(counter.Count(), 4);
    }
}

// Read by MaybeMalloc on every allocation; the fixture clears it before and after each test.
bool gFailAllocations = false;
void* MaybeMalloc(size_t n) {
    return gFailAllocations ? nullptr : std::malloc(n);
}

class DrawAllocFailure : public ::testing::Test {
protected:
    void SetUp() override {
        gFailAllocations = false;
        KIT_SetAllocHooks({&MaybeMalloc, nullptr, nullptr});
    }
    void TearDown() override {
        gFailAllocations = false;
        KIT_ResetAllocHooks();
    }
};

// Without their working memory a large polygon and a wide in-place blur
// draw nothing at all.
TEST_F(DrawAllocFailure, DrawsNothing) {
    auto b = drawtest::Random(1500, 8, 4);
    // Same arguments as b, so before holds the pixels b started with.
    auto before = drawtest::Random(1500, 8, 4);
    gFailAllocations = true; // the bitmaps themselves are allocated through the same hooks
    RAS_Blur(b.get(), b.get(), 0, 0, 0, 0, 1500, 8);
    std::vector<int> xs, ys;
    // 600 points, past 512, so the fill needs its working block.
    RoundPolygon(600, &xs, &ys);
    RAS_FillConvexPolygon(b.get(), xs.data(), ys.data(), 600, ~0u, 1.0f, RAS_MODE_COPY);
    EXPECT_TRUE(drawtest::SamePixels(*b, *before));
}

} // namespace
