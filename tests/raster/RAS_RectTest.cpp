#include "raster/RAS_Rect.h"

#include "tests/raster/DrawTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using drawtest::Filled;
using drawtest::Picture;

namespace {

using Rows = std::vector<std::string>;

// Add mode with colour 1 counts the hits: the corners are drawn twice, the
// far edges lie at x + w and y + h.
TEST(DrawRect, OutlineIncludesTheFarEdgesAndDoublesTheCorners) {
    auto b = Filled(6, 5, 0);
    RAS_DrawRect(b.get(), 1, 1, 3, 2, 1, 1.0f, RAS_MODE_ADD);
    EXPECT_EQ(Picture(*b, 0), (Rows{"......", ".2112.", ".1..1.", ".2112.", "......"}));
    auto dot = Filled(3, 3, 0);
    RAS_DrawRect(dot.get(), 1, 1, 0, 0, 1, 1.0f, RAS_MODE_ADD);
    EXPECT_EQ(Picture(*dot, 0), (Rows{"...", ".4.", "..."}));
}

TEST(BorderedRect, FillsTheInsideThenDrawsTheBorder) {
    auto b = Filled(6, 5, 0);
    RAS_BorderedRect(b.get(), 0, 0, 4, 3, 0x00000005, 0x00000001, 1.0f, RAS_MODE_ADD);
    EXPECT_EQ(Picture(*b, 0), (Rows{"21112.", "15551.", "15551.", "21112.", "......"}));
}

// Edges at the ends of the int range: clipped like any other, no overflow.
TEST(DrawRect, ExtremeCoordinates) {
    auto b = Filled(4, 3, 0);
    const int lo = -2147483647 - 1, hi = 2147483647;
    RAS_DrawRect(b.get(), 1, 1, hi, hi, 1, 1.0f, RAS_MODE_ADD);
    RAS_BorderedRect(b.get(), lo, lo, lo, hi, 1, 1, 1.0f, RAS_MODE_ADD);
    EXPECT_EQ(Picture(*b, 0), (Rows{"....", ".211", ".1.."}));
}

} // namespace
