// The draw bitmap as the screen takes it: R, G, B, A bytes, opaque, and
// pixel-doubled for a display of two device pixels per point.
#include "platform/mac/cocoa/ScreenImage.h"

#include "framework/IRECT.h"
#include "raster/RAS_MemBitmap.h"
#include "raster/RAS_SysBitmap.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// A pattern with every channel different at every pixel.
RAS_pixel PatternAt(int x, int y) {
    return 0x80000000u | (uint32_t(x * 7 + y) & 255) << 16 | (uint32_t(x + y * 3) & 255) << 8 |
           (uint32_t(x ^ y) & 255);
}

void Fill(RAS_IBitmap& bitmap) {
    for (int y = 0; y < bitmap.getHeight(); ++y)
        for (int x = 0; x < bitmap.getWidth(); ++x)
            bitmap.getBits()[y * bitmap.getRowSpan() + x] = PatternAt(x, y);
}

void ExpectPixel(const ScreenImage& image, int x, int y, RAS_pixel p) {
    const uint8_t* px = image.Bytes() + (static_cast<int64_t>(y) * image.RowSpan() + x) * 4;
    EXPECT_EQ(px[0], (p >> 16) & 255) << x << "," << y;
    EXPECT_EQ(px[1], (p >> 8) & 255) << x << "," << y;
    EXPECT_EQ(px[2], p & 255) << x << "," << y;
    EXPECT_EQ(px[3], 255) << x << "," << y;
}

TEST(ScreenImage, SwizzlesToOpaqueRGBA) {
    RAS_SysBitmap bitmap(37, 11); // row span padded past the width
    ASSERT_GT(bitmap.getRowSpan(), bitmap.getWidth());
    Fill(bitmap);
    ScreenImage image;
    ASSERT_TRUE(image.Build(&bitmap, false));
    EXPECT_FALSE(image.IsDoubled());
    EXPECT_EQ(image.Width(), 37);
    EXPECT_EQ(image.Height(), 11);
    EXPECT_EQ(image.RowSpan(), 37);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(image.Bytes()) % 32, 0u);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 37; ++x) ExpectPixel(image, x, y, PatternAt(x, y));
}

TEST(ScreenImage, DoublesEveryPixelIntoATwoByTwoBlock) {
    RAS_MemBitmap bitmap(536, 315);
    Fill(bitmap);
    ScreenImage image;
    ASSERT_TRUE(image.Build(&bitmap, true));
    EXPECT_TRUE(image.IsDoubled());
    EXPECT_EQ(image.Width(), 1072);
    EXPECT_EQ(image.Height(), 630);
    EXPECT_EQ(image.RowSpan(), 1072);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(image.Bytes()) % 32, 0u);
    for (int y = 0; y < 315; y += 7)
        for (int x = 0; x < 536; x += 5)
            for (int d = 0; d < 4; ++d)
                ExpectPixel(image, 2 * x + (d & 1), 2 * y + (d >> 1), PatternAt(x, y));
    ExpectPixel(image, 1071, 629, PatternAt(535, 314));
}

TEST(ScreenImage, DoubledRowSpanIsPaddedToFourPixels) {
    EXPECT_EQ(ScreenImage::DoubledRowSpan(536), 1072);
    EXPECT_EQ(ScreenImage::DoubledRowSpan(1), 4);
    EXPECT_EQ(ScreenImage::DoubledRowSpan(3), 8);
    RAS_MemBitmap odd(3, 2);
    Fill(odd);
    ScreenImage image;
    ASSERT_TRUE(image.Build(&odd, true));
    EXPECT_EQ(image.RowSpan(), 8);
    ExpectPixel(image, 5, 3, PatternAt(2, 1));
}

TEST(ScreenImage, RefusesMissingOrEmptyBitmaps) {
    ScreenImage image;
    EXPECT_FALSE(image.Build(nullptr, false));
    RAS_MemBitmap empty;
    EXPECT_FALSE(image.Build(&empty, true));
    EXPECT_EQ(image.Bytes(), nullptr);
    // A later good build works, and an empty one after it clears the image.
    RAS_MemBitmap one(1, 1);
    Fill(one);
    ASSERT_TRUE(image.Build(&one, false));
    EXPECT_FALSE(image.Build(&empty, false));
    EXPECT_EQ(image.Width(), 0);
}

// A redraw converts only its area into an image of the same shape; any
// other shape converts everything.
TEST(ScreenImage, AreaUpdatesOnlyItsPixels) {
    RAS_MemBitmap bitmap(20, 10);
    Fill(bitmap);
    for (bool doubled : {false, true}) {
        ScreenImage image;
        ASSERT_TRUE(image.Build(&bitmap, doubled));
        const int s = doubled ? 2 : 1;
        bitmap.getBits()[2 * bitmap.getRowSpan() + 3] = 0xFF010203u;  // inside the area
        bitmap.getBits()[8 * bitmap.getRowSpan() + 15] = 0xFF040506u; // outside it
        const IRECT area(1, 1, 5, 4);
        ASSERT_TRUE(image.Build(&bitmap, doubled, &area));
        ExpectPixel(image, 3 * s, 2 * s, 0xFF010203u);
        ExpectPixel(image, 15 * s, 8 * s, PatternAt(15, 8));
        // An area reaching past the bitmap is cut to it.
        const IRECT beyond(-5, 7, 40, 30);
        ASSERT_TRUE(image.Build(&bitmap, doubled, &beyond));
        ExpectPixel(image, 15 * s, 8 * s + s - 1, 0xFF040506u);
        // The other shape converts the whole bitmap.
        ASSERT_TRUE(image.Build(&bitmap, !doubled, &area));
        const int t = doubled ? 1 : 2;
        EXPECT_EQ(image.Width(), 20 * t);
        ExpectPixel(image, 0, 0, PatternAt(0, 0));
        Fill(bitmap);
    }
}

} // namespace
