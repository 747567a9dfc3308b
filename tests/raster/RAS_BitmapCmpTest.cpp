/*
 * Checks the result codes of RAS_BitmapCmp: the order of null arguments, ±2 for size mismatches,
 * memcmp-style ordering of pixel data, the bounding rectangle of differing pixels, and channel
 * masks.
 */
#include "raster/RAS_BitmapCmp.h"

#include "tests/raster/RasterTestBitmaps.h"

#include <gtest/gtest.h>

namespace {

using namespace rastertest;

TEST(BitmapCmp, NullsAndSizes) {
    RAS_MemBitmap a(4, 3), wider(6, 3), taller(4, 5);
    EXPECT_EQ(RAS_BitmapCmp(nullptr, nullptr), 0);
    EXPECT_EQ(RAS_BitmapCmp(nullptr, &a), -1);
    EXPECT_EQ(RAS_BitmapCmp(&a, nullptr), 1);
    EXPECT_EQ(RAS_BitmapCmp(&a, &wider), 2);
    EXPECT_EQ(RAS_BitmapCmp(&wider, &a), -2);
    EXPECT_EQ(RAS_BitmapCmp(&a, &taller), 2);
    RAS_MemBitmap e1, e2;
    // The area starts at nonzero values, so the test shows the call resets it.
    RAS_Area r{9, 9, 9, 9};
    EXPECT_EQ(RAS_BitmapCmp(&e1, &e2, &r), 0);
    EXPECT_EQ(r.w, 0);
}

TEST(BitmapCmp, DifferencesAndMasks) {
    RAS_MemBitmap a(8, 6), b(8, 6);
    PaintCoded(a);
    PaintCoded(b);
    RAS_Area r{9, 9, 9, 9};
    EXPECT_EQ(RAS_BitmapCmp(&a, &b), 0);
    EXPECT_EQ(RAS_BitmapCmp(&a, &b, &r), 0);
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 0);
    EXPECT_EQ(r.w, 0);
    EXPECT_EQ(r.h, 0);

    // One pixel differs at (3, 4), in its alpha byte only.
    b.rowAt(4)[3] |= 0x01000000;
    EXPECT_EQ(RAS_BitmapCmp(&a, &b, &r), 1);
    EXPECT_EQ(r.x, 3);
    EXPECT_EQ(r.y, 4);
    EXPECT_EQ(r.w, 1);
    EXPECT_EQ(r.h, 1);
    EXPECT_LT(RAS_BitmapCmp(&a, &b), 0); // memcmp: a's byte is smaller
    EXPECT_GT(RAS_BitmapCmp(&b, &a), 0);
    // A mask without the alpha byte hides the only difference.
    EXPECT_EQ(RAS_BitmapCmp(&a, &b, nullptr, 0x00ffffff), 0);
    EXPECT_EQ(RAS_BitmapCmp(&a, &b, &r, 0x00ffffff), 0);
    EXPECT_EQ(RAS_BitmapCmp(&a, &b, nullptr, 0xff000000), 1);

    // Two differences span a rectangle.
    b.rowAt(1)[6] ^= 0x10;
    // The area grows to cover both differences. Pixels (3, 4) and (6, 1) span x 3..6 and y 1..4,
    // so it is 4 wide and 4 high.
    EXPECT_EQ(RAS_BitmapCmp(&a, &b, &r), 1);
    EXPECT_EQ(r.x, 3);
    EXPECT_EQ(r.y, 1);
    EXPECT_EQ(r.w, 4);
    EXPECT_EQ(r.h, 4);
}

} // namespace
