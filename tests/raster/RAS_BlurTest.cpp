#include "raster/RAS_Blur.h"

#include "tests/raster/DrawTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

using drawtest::At;
using drawtest::Filled;

namespace {

// Uniform areas: grey 0x80 survives exactly; white loses what the shifts
// truncate, one step less along the edges and two less in the corners.
TEST(Blur, UniformAreasShowTheTruncation) {
    auto grey = Filled(5, 4, 0x80808080);
    RAS_Blur(grey.get(), grey.get(), 0, 0, 0, 0, 5, 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 5; ++x) EXPECT_EQ(At(*grey, x, y), 0x80808080u);
    }
    auto white = Filled(5, 4, 0xffffffff);
    RAS_Blur(white.get(), white.get(), 0, 0, 0, 0, 5, 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 5; ++x) {
            const int edges = (x == 0 || x == 4) + (y == 0 || y == 3);
            const RAS_pixel expected[] = {0xfbfbfbfb, 0xfcfcfcfc, 0xfdfdfdfd};
            EXPECT_EQ(At(*white, x, y), expected[edges]) << x << "," << y;
        }
    }
}

// One bright pixel spreads in a plus: half stays, an eighth goes to each
// interior neighbour; the diagonals get nothing.
TEST(Blur, SpreadsInAPlus) {
    auto src = Filled(5, 5, 0);
    src->rowAt(2)[2] = 0x80808080;
    auto dst = Filled(5, 5, 0x12345678);
    RAS_Blur(dst.get(), src.get(), 0, 0, 0, 0, 5, 5);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x) {
            const int d = std::abs(x - 2) + std::abs(y - 2);
            EXPECT_EQ(At(*dst, x, y), d == 0   ? 0x40404040u
                                      : d == 1 ? 0x10101010u
                                               : 0u)
                << x << "," << y;
        }
    }
}

TEST(Blur, AreasBelowTwoByTwoDrawNothing) {
    auto b = drawtest::Random(6, 6, 1);
    auto before = drawtest::Random(6, 6, 1);
    RAS_Blur(b.get(), b.get(), 0, 0, 0, 2, 6, 1); // one row
    RAS_Blur(b.get(), b.get(), 0, 0, 5, 0, 4, 6); // one column left after clipping
    RAS_Blur(b.get(), b.get(), 5, 0, 0, 0, 6, 6); // one destination column
    RAS_Blur(b.get(), b.get(), 6, 0, 0, 0, 6, 6); // destination outside
    RAS_Blur(b.get(), nullptr, 0, 0, 0, 0, 6, 6);
    EXPECT_TRUE(drawtest::SamePixels(*b, *before));
}

// In place equals out of place (from an untouched copy of the source), also
// with the areas overlapping in either direction and wider than the stack
// buffer.
struct InPlaceCase {
    int w, h, dstx, dsty, srcx, srcy, srcw, srch;
};

const InPlaceCase kInPlaceCases[] = {
    {9, 7, 0, 0, 0, 0, 9, 7},       {9, 7, 2, 1, 1, 2, 6, 4},       {9, 7, 1, 3, 2, 1, 7, 6},
    {9, 7, 0, 0, 1, 1, 20, 20},     {9, 7, -2, -1, 0, 0, 9, 7},     {1500, 3, 0, 0, 0, 0, 1500, 3},
    {1500, 4, 3, 1, 0, 0, 1500, 4}, {1500, 4, 0, 0, 2, 1, 1500, 4},
};

class BlurInPlace : public ::testing::TestWithParam<InPlaceCase> {};

TEST_P(BlurInPlace, EqualsOutOfPlace) {
    const InPlaceCase& c = GetParam();
    auto inPlace = drawtest::Random(c.w, c.h, 7);
    auto source = drawtest::Random(c.w, c.h, 7);
    auto outOfPlace = drawtest::Random(c.w, c.h, 7);
    RAS_Blur(inPlace.get(), inPlace.get(), c.dstx, c.dsty, c.srcx, c.srcy, c.srcw, c.srch);
    RAS_Blur(outOfPlace.get(), source.get(), c.dstx, c.dsty, c.srcx, c.srcy, c.srcw, c.srch);
    EXPECT_TRUE(drawtest::SamePixels(*inPlace, *outOfPlace));
    EXPECT_FALSE(drawtest::SamePixels(*inPlace, *source));
}

INSTANTIATE_TEST_SUITE_P(Table, BlurInPlace, ::testing::ValuesIn(kInPlaceCases));

} // namespace
