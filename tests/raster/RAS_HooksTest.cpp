/*
 * Tests that RAS_TryHook first queries the bitmap for the id, makes a request only when the id is
 * supported, and reports true only when that request is answered nonzero. A plain memory bitmap
 * supports no id.
 */
#include "raster/RAS_Hooks.h"

#include "tests/raster/RasterTestBitmaps.h"

#include <gtest/gtest.h>

namespace {

using rastertest::HookBitmap;

TEST(Hooks, RequestRunsOnlyWhenSupportedAndTaken) {
    const struct {
        std::vector<int> supported;
        intptr_t answer;
        bool taken;
        size_t requests;
    } cases[] = {
        {{}, 1, false, 0},              // not supported: never asked to perform
        {{RAS_EXT_BLIT}, 1, true, 1},   // supported and handled
        {{RAS_EXT_BLIT}, 0, false, 1},  // supported but declined: software path
        {{RAS_EXT_CLEAR}, 1, false, 0}, // another id supported
    };
    for (const auto& c : cases) {
        HookBitmap bm(2, 2, c.supported, c.answer);
        RAS_ExtBlit record{};
        EXPECT_EQ(RAS_TryHook(&bm, RAS_EXT_BLIT, &record), c.taken);
        // The query happens exactly once in every case, even when no request follows.
        ASSERT_EQ(bm.queries, std::vector<int>{RAS_EXT_BLIT});
        ASSERT_EQ(bm.requests.size(), c.requests);
        if (c.requests) {
            // The caller's record pointer reaches the request unchanged.
            EXPECT_EQ(bm.lastRecord, &record);
        }
    }
}

TEST(Hooks, MemoryBitmapSupportsNothing) {
    RAS_MemBitmap bm(4, 4);
    RAS_ExtClear record{0xffffffff};
    // Every id from RAS_EXT_CLEAR to RAS_EXT_PUTPIXEL must be declined.
    for (int id = RAS_EXT_CLEAR; id <= RAS_EXT_PUTPIXEL; ++id)
        EXPECT_FALSE(RAS_TryHook(&bm, id, &record)) << id;
    EXPECT_EQ(bm.getDC(), nullptr);
    EXPECT_FALSE(bm.isFlipped());
}

} // namespace
