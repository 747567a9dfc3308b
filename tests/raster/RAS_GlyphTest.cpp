#include "raster/RAS_Glyph.h"

#include "raster/RAS_Hooks.h"
#include "tests/raster/DrawTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>

using drawtest::At;
using drawtest::Filled;

namespace {

// Map value 255 at alpha 1.0 weighs 255: add of 0x80 gives 0x7f, not 0x80;
// value 0 leaves the pixel, 128 weighs half.
TEST(DrawGlyph, WeightIsAlphaTimesMapValue) {
    auto b = Filled(3, 1, 0x01010101);
    const uint8_t map[] = {255, 0, 128};
    RAS_DrawGlyph(b.get(), 0, 0, 0x80808080, map, 3, 1, 1.0f, RAS_MODE_ADD);
    EXPECT_EQ(At(*b, 0, 0), 0x80808080u);
    EXPECT_EQ(At(*b, 1, 0), 0x01010101u);
    EXPECT_EQ(At(*b, 2, 0), 0x41414141u);
    // The colour's own alpha byte is the alpha channel's source in copy.
    RAS_DrawGlyph(b.get(), 1, 0, 0x00ffffff, map, 1, 1, 1.0f, RAS_MODE_COPY);
    EXPECT_EQ(At(*b, 1, 0), 0x00ffffffu);
}

// A map with a row span wider than its width, placed partly outside at every
// edge: only the visible cells land, each at its own place. Copy of white at
// weight m onto black leaves m in each channel, so a pixel shows its cell.
struct ClipCase {
    int x, y;
};

class DrawGlyphClip : public ::testing::TestWithParam<ClipCase> {};

TEST_P(DrawGlyphClip, DrawsTheVisibleCells) {
    const ClipCase c = GetParam();
    // 3 x 2 cells with values 1..6, span 4 (the fourth column is never read).
    const uint8_t map[] = {1, 2, 3, 200, 4, 5, 6, 200};
    auto b = Filled(4, 3, 0);
    RAS_DrawGlyphEx(b.get(), c.x, c.y, 0xffffffff, map, 3, 4, 2, 1.0f, RAS_MODE_COPY);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            const int64_t mx = int64_t(x) - c.x, my = int64_t(y) - c.y;
            const RAS_pixel m = mx >= 0 && mx < 3 && my >= 0 && my < 2 ? map[my * 4 + mx] : 0;
            EXPECT_EQ(At(*b, x, y), m * 0x01010101u) << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, DrawGlyphClip,
                         ::testing::Values(ClipCase{0, 0}, ClipCase{-1, -1}, ClipCase{2, 2},
                                           ClipCase{-2, 1}, ClipCase{3, -1}, ClipCase{4, 0},
                                           ClipCase{0, 3}, ClipCase{-3, 0}, ClipCase{0, -2},
                                           ClipCase{-2147483647 - 1, 0},
                                           ClipCase{1, -2147483647 - 1}));

TEST(DrawGlyph, ZeroWeightNoOperatorAndHook) {
    const uint8_t map[] = {255};
    auto b = Filled(1, 1, 0);
    RAS_DrawGlyph(b.get(), 0, 0, ~0u, map, 1, 1, 0.0f, RAS_MODE_COPY);
    RAS_DrawGlyph(b.get(), 0, 0, ~0u, map, 1, 1, 1.0f, 6);
    RAS_DrawGlyph(b.get(), 0, 0, ~0u, nullptr, 1, 1, 1.0f, RAS_MODE_COPY);
    EXPECT_EQ(At(*b, 0, 0), 0u);
    drawtest::RecordingHook<RAS_ExtDrawGlyph> h(RAS_EXT_DRAWGLYPH);
    RAS_DrawGlyphEx(&h, 0, 0, ~0u, map, 1, 2, 1, 1.0f, RAS_MODE_COPY); // span != width: not offered
    EXPECT_TRUE(h.requests.empty());
    EXPECT_EQ(At(h, 0, 0), ~0u);
    RAS_DrawGlyph(&h, 1, 0, ~0u, map, 1, 1, 1.0f, RAS_MODE_COPY);
    EXPECT_EQ(h.requests, std::vector<int>{RAS_EXT_DRAWGLYPH});
    EXPECT_EQ(h.record.alphaMap, map);
    EXPECT_EQ(At(h, 1, 0), 0u);
}

} // namespace
