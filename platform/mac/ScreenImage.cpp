/*
 * Converts a raster bitmap of 0xAARRGGBB pixels into packed RGBA bytes with opaque alpha,
 * optionally at twice the size with each pixel filling a 2×2 block. Build resets the image, sizes
 * the buffer through Reserve, then fills it row by row.
 */
#include "platform/mac/ScreenImage.h"

#include "raster/RAS_IBitmap.h"
#include "raster/RAS_Pixel.h"

namespace {

// One raster pixel (0xAARRGGBB) as R, G, B and an opaque alpha.
inline void PutRGBA(uint8_t* out, RAS_pixel p)
{
    // Example: 0x80336699 gives 0x33, 0x66, 0x99, 255; the source alpha is dropped.
    out[0] = static_cast<uint8_t>(p >> 16);
    out[1] = static_cast<uint8_t>(p >> 8);
    out[2] = static_cast<uint8_t>(p);
    out[3] = 255;
}

} // namespace

bool ScreenImage::Reserve(int rowSpan, int h)
{
    // The product is taken in 64 bits so it cannot overflow int; the 32 spare bytes let the start
    // round up to a 32-byte boundary.
    const int64_t bytes = static_cast<int64_t>(rowSpan) * h * 4 + 32;
    if (bytes > 0x7fffffff || !mBuffer.Resize(bytes, false))
        return false;
    const uintptr_t start = reinterpret_cast<uintptr_t>(mBuffer.Get());
    // Example: a block at 0x1004 starts the image at 0x1020, 28 bytes in, within the spare.
    mBytes = reinterpret_cast<uint8_t*>((start + 31) & ~static_cast<uintptr_t>(31));
    return true;
}

// [main thread]
bool ScreenImage::Build(RAS_IBitmap* bitmap, bool doubled)
{
    // Cleared first, so any failure below leaves an empty image.
    mBytes = nullptr;
    mWidth = mHeight = mRowSpan = 0;
    mDoubled = false;
    if (!bitmap || !bitmap->getBits() || bitmap->getWidth() <= 0 || bitmap->getHeight() <= 0)
        return false;
    const int w = bitmap->getWidth();
    const int h = bitmap->getHeight();
    const int span = bitmap->getRowSpan();
    const RAS_pixel* bits = bitmap->getBits();
    // If the doubled buffer cannot be had, Build falls through to a single-size image and still
    // succeeds, with mDoubled false.
    if (doubled && Reserve(DoubledRowSpan(w), 2 * h)) {
        mDoubled = true;
        mWidth = 2 * w;
        mHeight = 2 * h;
        mRowSpan = DoubledRowSpan(w);
        for (int y = 0; y < h; ++y) {
            const RAS_pixel* src = bits + static_cast<int64_t>(y) * span;
            // Source row y fills output rows 2y and 2y+1, and source pixel x lands at bytes 8x and
            // 8x+4 of both.
            uint8_t* top = mBytes + static_cast<int64_t>(2 * y) * mRowSpan * 4;
            uint8_t* bottom = top + static_cast<int64_t>(mRowSpan) * 4;
            for (int x = 0; x < w; ++x) {
                PutRGBA(top + 8 * x, src[x]);
                PutRGBA(top + 8 * x + 4, src[x]);
                PutRGBA(bottom + 8 * x, src[x]);
                PutRGBA(bottom + 8 * x + 4, src[x]);
            }
        }
        return true;
    }
    if (!Reserve(w, h))
        return false;
    mWidth = w;
    mHeight = h;
    mRowSpan = w;
    for (int y = 0; y < h; ++y) {
        // Source rows are getRowSpan pixels apart; output rows are packed at exactly w.
        const RAS_pixel* src = bits + static_cast<int64_t>(y) * span;
        uint8_t* out = mBytes + static_cast<int64_t>(y) * w * 4;
        for (int x = 0; x < w; ++x)
            PutRGBA(out + 4 * x, src[x]);
    }
    return true;
}
