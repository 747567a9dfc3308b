#include "platform/mac/gdi/Gdi.h"

#include "platform/mac/gdi/GdiObject.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Pixel (x, y) of a memory context as 0xRRGGBB (memory bytes X R G B).
uint32_t Pixel(GdiContext* c, int width, int x, int y) {
    const uint8_t* p = static_cast<const uint8_t*>(GdiGetContextBits(c)) + (y * width + x) * 4;
    return uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

TEST(GdiBitmap, DrawsUprightAndBlendsByAlpha) {
    const uint32_t pixels[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF};
    GdiObject* bitmap = GdiCreateBitmap(pixels, 2, 2);
    ASSERT_NE(bitmap, nullptr);
    int w = 0, h = 0;
    EXPECT_TRUE(GdiGetBitmapSize(bitmap, &w, &h));
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    GdiContext* c = GdiCreateMemoryContext(8, 8);
    GdiRect r{3, 4, 5, 6};
    GdiDrawBitmap(c, bitmap, &r);
    EXPECT_EQ(Pixel(c, 8, 3, 4), 0xFF0000u); // top row at the top
    EXPECT_EQ(Pixel(c, 8, 4, 4), 0x00FF00u);
    EXPECT_EQ(Pixel(c, 8, 3, 5), 0x0000FFu);
    EXPECT_EQ(Pixel(c, 8, 4, 5), 0x808080u); // half white over black
    EXPECT_EQ(Pixel(c, 8, 5, 5), 0u);
    EXPECT_EQ(Pixel(c, 8, 3, 6), 0u);
    GdiDeleteObject(bitmap); // releases its image
    EXPECT_FALSE(GdiGetBitmapSize(bitmap, &w, &h));
    EXPECT_EQ(GdiCreateBitmap(pixels, 0, 2), nullptr);
    EXPECT_EQ(GdiCreateBitmap(nullptr, 2, 2), nullptr);
    GdiDeleteContext(c);
}

class GdiStretchCopyTest : public testing::Test {
protected:
    void SetUp() override {
        source_ = GdiCreateMemoryContext(4, 4);
        // Pixel (x, y) of the source holds red 16 x (4y + x) + 15.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                GdiSetPixel(source_, x, y, uint32_t(16 * (4 * y + x) + 15) << 16);
        destination_ = GdiCreateMemoryContext(8, 8);
    }
    void TearDown() override {
        GdiDeleteContext(source_);
        GdiDeleteContext(destination_);
    }
    uint32_t Red(int x, int y) { return Pixel(destination_, 8, x, y) >> 16; }
    static uint32_t SourceRed(int x, int y) { return 16 * (4 * y + x) + 15; }

    GdiContext* source_ = nullptr;
    GdiContext* destination_ = nullptr;
};

TEST_F(GdiStretchCopyTest, NearestDoublesEachPixel) {
    GdiStretchCopy(destination_, 0, 0, 4, 4, source_, 1, 1, 2, 2, false);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(Red(x, y), SourceRed(1 + x / 2, 1 + y / 2)) << x << "," << y;
    EXPECT_EQ(Red(4, 0), 0u);
}

TEST_F(GdiStretchCopyTest, SourceAreaIsClippedToTheSource) {
    // Two columns of the area lie left of the source: only the right half
    // is copied, to the right half of the destination area.
    GdiStretchCopy(destination_, 0, 0, 4, 2, source_, -2, 0, 4, 2, false);
    EXPECT_EQ(Red(0, 0), 0u);
    EXPECT_EQ(Red(1, 1), 0u);
    EXPECT_EQ(Red(2, 0), SourceRed(0, 0));
    EXPECT_EQ(Red(3, 1), SourceRed(1, 1));
    GdiStretchCopy(destination_, 0, 4, 4, 4, source_, 4, 4, 4, 4, false); // wholly outside
    EXPECT_EQ(Red(0, 4), 0u);
}

TEST_F(GdiStretchCopyTest, SmoothBlendsNeighbours) {
    // Two pixels stretched over eight: the middle lies between them.
    GdiStretchCopy(destination_, 0, 0, 8, 1, source_, 0, 0, 2, 1, true);
    EXPECT_EQ(Red(0, 0), SourceRed(0, 0));
    EXPECT_EQ(Red(7, 0), SourceRed(1, 0));
    EXPECT_GT(Red(4, 0), SourceRed(0, 0));
    EXPECT_LT(Red(3, 0), SourceRed(1, 0));
}

} // namespace
