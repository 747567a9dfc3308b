/*
 * Checks the single-pixel and area operations: reading and plotting pixels under weights and
 * modes, per-channel multiply-add with clamping, a per-pixel callback over a clipped rectangle,
 * colour-key alpha and a span fill from a seed. Bitmaps come from Filled and are read back with
 * At, and FlippedBitmap checks that picture rows map to stored rows bottom-up.
 */
#include "raster/RAS_PixelOps.h"

#include "raster/RAS_Hooks.h"
#include "tests/raster/DrawTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using drawtest::At;
using drawtest::Filled;

namespace {

// Coordinates outside the 3 x 2 bitmap on any side read as 0, as do a null bitmap and a
// default-constructed empty one.
TEST(GetPixel, ReadsInsideAndZeroOutside) {
    auto b = Filled(3, 2, 0);
    b->rowAt(1)[2] = 0xdeadbeef;
    EXPECT_EQ(RAS_GetPixel(b.get(), 2, 1), 0xdeadbeefu);
    for (auto xy : {std::pair<int, int>{3, 0}, {0, 2}, {-1, 0}, {0, -1}}) {
        EXPECT_EQ(RAS_GetPixel(b.get(), xy.first, xy.second), 0u);
    }
    EXPECT_EQ(RAS_GetPixel(nullptr, 0, 0), 0u);
    RAS_MemBitmap empty;
    EXPECT_EQ(RAS_GetPixel(&empty, 0, 0), 0u);
}

TEST(GetPixel, HookResultIsReturned) {
    // The hook answers RAS_EXT_GETPIXEL; its answer is returned even for (9, 9), which lies
    // outside this 1 x 1 bitmap.
    struct Answering : rastertest::HookBitmap {
        Answering() : HookBitmap(1, 1, {RAS_EXT_GETPIXEL}, 1) {}
        intptr_t Extended(int id, void* data) override {
            if (id == RAS_EXT_GETPIXEL) static_cast<RAS_ExtGetPixel*>(data)->result = 0x1234;
            return HookBitmap::Extended(id, data);
        }
    } b;
    EXPECT_EQ(RAS_GetPixel(&b, 9, 9), 0x1234u);
}

// PutPixel: single-precision weight, whole-pixel fast paths, the colour's own
// alpha byte as the alpha source, the source-alpha flag ignored.
struct PutCase {
    float alpha;
    int mode;
    RAS_pixel expected;
};

// Each case plots 0x80ff4020 over 0x20406080. At weight 0.5 each channel averages: alpha (0x20 +
// 0x80) / 2 = 0x50, red (0x40 + 0xff) / 2 = 0x9f. Add at 1.0 gives alpha 0xa0 and red 0x13f
// clamped to 0xff. Mode 6 and weight 0 leave the pixel alone.
const PutCase kPutCases[] = {
    {0.5f, RAS_MODE_COPY, 0x509f5050},
    {0.5f, RAS_MODE_COPY | RAS_MODE_USE_SOURCE_ALPHA, 0x509f5050},
    {0.25f, RAS_MODE_COPY, 0x386f5868},
    {0.75f, RAS_MODE_COPY, 0x68ce4838},
    {1.0f, RAS_MODE_COPY | RAS_MODE_USE_SOURCE_ALPHA, 0x80ff4020},
    {0.3f, RAS_MODE_COPY, 0x3d795663},
    {1.0f, RAS_MODE_ADD, 0xa0ffa0a0},
    {1.0f, 6, 0x20406080},
    {0.0f, RAS_MODE_ADD, 0x20406080},
};

class PutPixelCase : public ::testing::TestWithParam<PutCase> {};

TEST_P(PutPixelCase, Combines) {
    const PutCase& c = GetParam();
    // The neighbour (0, 1) is checked too, so only the target pixel may change.
    auto b = Filled(2, 2, 0x20406080);
    RAS_PutPixel(b.get(), 1, 1, 0x80ff4020, c.alpha, c.mode);
    EXPECT_EQ(At(*b, 1, 1), c.expected);
    EXPECT_EQ(At(*b, 0, 1), 0x20406080u);
}

INSTANTIATE_TEST_SUITE_P(Table, PutPixelCase, ::testing::ValuesIn(kPutCases));

TEST(PutPixel, OutsideAndFlipped) {
    auto b = Filled(2, 2, 0);
    // x 2 and y -1 both lie outside the 2 x 2 bitmap, so neither write may land anywhere.
    RAS_PutPixel(b.get(), 2, 0, ~0u, 1.0f, RAS_MODE_COPY);
    RAS_PutPixel(b.get(), 0, -1, ~0u, 1.0f, RAS_MODE_COPY);
    for (int y = 0; y < 2; ++y) EXPECT_EQ(At(*b, 0, y) | At(*b, 1, y), 0u);
    rastertest::FlippedBitmap f(2, 3);
    RAS_PutPixel(&f, 1, 0, 0xabc, 1.0f, RAS_MODE_COPY);
    EXPECT_EQ(f.getBits()[2 * f.getRowSpan() + 1], 0xabcu); // picture row 0 is stored last
    EXPECT_EQ(RAS_GetPixel(&f, 1, 0), 0xabcu);
}

TEST(MultiplyAddRect, ScalesAddsAndClampsPerChannel) {
    auto b = Filled(3, 1, 0x80402010);
    // alpha x 2, red x 0.5 + 16, green - 100 (clamps to 0), blue x 1 + 300 (clamps to 255)
    RAS_MultiplyAddRect(b.get(), 1, 0, 5, 1, 0.5f, 1.0f, 1.0f, 2.0f, 16.0f, -100.0f, 300.0f, 0.0f);
    // The rectangle starts at x 1 with width 5 and is clipped to the bitmap's 3 columns, so pixels
    // 1 and 2 change and pixel 0 does not.
    EXPECT_EQ(At(*b, 1, 0), 0xff3000ffu);
    EXPECT_EQ(At(*b, 2, 0), 0xff3000ffu);
    EXPECT_EQ(At(*b, 0, 0), 0x80402010u);
    RAS_MultiplyAddRect(b.get(), 0, 0, 1, 1, 1e30f, 1, 1, 1, -1e30f, 0, 0, 0); // stays defined
    // Red 0x40 times 1e30, less 1e30, is still huge and clamps to 0xff; green and blue keep their
    // values.
    EXPECT_EQ(At(*b, 0, 0), 0x80ff2010u);
}

TEST(ProcessRect, VisitsClippedPixelsRowByRow) {
    auto b = Filled(4, 3, 0);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) b->rowAt(y)[x] = RAS_pixel(y * 10 + x);
    }
    std::vector<RAS_pixel> seen;
    // Rectangle (2, -1) sized 5 x 3 clips to columns 2 and 3 of rows 0 and 1, visited row by row:
    // values 2, 3, 12, 13.
    RAS_ProcessRect(
        b.get(), 2, -1, 5, 3,
        [](RAS_pixel* p, void* user) {
            static_cast<std::vector<RAS_pixel>*>(user)->push_back(*p);
            *p = 99;
            return 0;
        },
        &seen);
    EXPECT_EQ(seen, (std::vector<RAS_pixel>{2, 3, 12, 13}));
    EXPECT_EQ(At(*b, 3, 1), 99u);
    // A null callback must do nothing and not crash.
    RAS_ProcessRect(b.get(), 0, 0, 4, 3, nullptr, nullptr);
}

TEST(SetAlphaFromColorMask, KeyColourBecomesTransparent) {
    auto b = Filled(3, 1, 0);
    b->rowAt(0)[0] = 0x12ff00ff;
    b->rowAt(0)[1] = 0x00ff00fe;
    b->rowAt(0)[2] = 0x00ff00ff;
    // Matching ignores the pixel's alpha byte: pixel 0 matches the key despite alpha 0x12 and gets
    // alpha 0, and pixel 1 differs in its low byte and gets alpha 0xff.
    RAS_SetAlphaFromColorMask(b.get(), 0x00ff00ff);
    EXPECT_EQ(At(*b, 0, 0), 0x00ff00ffu);
    EXPECT_EQ(At(*b, 1, 0), 0xffff00feu);
    EXPECT_EQ(At(*b, 2, 0), 0x00ff00ffu);
    // A key with an alpha byte matches nothing: every pixel becomes opaque.
    RAS_SetAlphaFromColorMask(b.get(), 0x01ff00ff);
    EXPECT_EQ(At(*b, 0, 0), 0xffff00ffu);
}

// Seeded in the bar of an L ('#' cells match, '.' do not): rows whose matching
// run crosses the seed column are filled to their ends; matching cells cut off
// from the column within their own row stay.
TEST(SimpleFill, FillsSpansThroughTheSeedColumnOnly) {
    const std::vector<std::string> shape = {
        "#.#....", //
        "#.#..#.", //
        "..#..#.", //
        "..####.", //
        "..#....", //
        "#.#.###", //
    };
    const std::vector<std::string> expected = {
        "#.*....", //
        "#.*..#.", //
        "..*..#.", //
        "..****.", //
        "..*....", //
        "#.*.###", //
    };
    auto b = Filled(7, 6, 0);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 7; ++x) b->rowAt(y)[x] = shape[y][x] == '#' ? 0x00000011 : 0x00000022;
    }
    RAS_SimpleFill(b.get(), 2, 3, 0xff000000, 0x000000ff, 0x00ffffff);
    for (int y = 0; y < 6; ++y) {
        std::string row;
        for (int x = 0; x < 7; ++x) {
            const RAS_pixel p = At(*b, x, y);
            // Filled cells come out 0xff000011 and print '*'; untouched matching cells stay 0x11
            // ('#'); everything else prints '.'.
            row += p == 0xff000011 ? '*' : p == 0x11 ? '#' : '.';
        }
        EXPECT_EQ(row, expected[y]) << "row " << y;
    }
    RAS_SimpleFill(b.get(), 7, 0, 0, 0, 0); // outside: nothing
}

} // namespace
