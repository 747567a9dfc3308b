/*
 * Converts the raster bitmap into the byte image the screen copy takes. Build either rebuilds
 * everything, resetting the fields, reserving an aligned block through Reserve and converting the
 * whole bitmap, or converts only the given area again when the image's shape still matches.
 * Convert writes each source pixel once, or as a 2 x 2 block when doubled.
 */
#include "platform/mac/cocoa/ScreenImage.h"

#include "framework/IRECT.h"
#include "raster/RAS_IBitmap.h"
#include "raster/RAS_Pixel.h"

#include <algorithm>

namespace {

// One raster pixel (0xAARRGGBB) as R, G, B and an opaque alpha.
inline void PutRGBA(uint8_t* out, RAS_pixel p) {
    // Red sits in bits 16-23: 0xFF336699 gives the bytes 0x33, 0x66, 0x99, then 255, whatever the
    // top byte held.
    out[0] = static_cast<uint8_t>(p >> 16);
    out[1] = static_cast<uint8_t>(p >> 8);
    out[2] = static_cast<uint8_t>(p);
    out[3] = 255;
}

} // namespace

bool ScreenImage::Reserve(int rowSpan, int h) {
    // The 32 extra bytes leave room to round the start up to a 32-byte boundary. Computing in 64
    // bits makes an oversized image fail the 0x7fffffff check instead of wrapping.
    const int64_t bytes = static_cast<int64_t>(rowSpan) * h * 4 + 32;
    if (bytes > 0x7fffffff || !mBuffer.Resize(bytes, false)) return false;
    const uintptr_t start = reinterpret_cast<uintptr_t>(mBuffer.Get());
    // A block starting at 0x1005 is used from 0x1020.
    mBytes = reinterpret_cast<uint8_t*>((start + 31) & ~static_cast<uintptr_t>(31));
    return true;
}

void ScreenImage::Convert(RAS_IBitmap* bitmap, int left, int top, int right, int bottom) {
    const int span = bitmap->getRowSpan();
    const RAS_pixel* bits = bitmap->getBits();
    for (int y = top; y < bottom; ++y) {
        const RAS_pixel* src = bits + static_cast<int64_t>(y) * span;
        if (mDoubled) {
            // Source row y fills image rows 2y and 2y + 1, and column x starts at byte 8x.
            // mRowSpan counts pixels, hence the factor of 4.
            uint8_t* upper = mBytes + static_cast<int64_t>(2 * y) * mRowSpan * 4;
            uint8_t* lower = upper + static_cast<int64_t>(mRowSpan) * 4;
            for (int x = left; x < right; ++x) {
                PutRGBA(upper + 8 * x, src[x]);
                PutRGBA(upper + 8 * x + 4, src[x]);
                PutRGBA(lower + 8 * x, src[x]);
                PutRGBA(lower + 8 * x + 4, src[x]);
            }
        } else {
            uint8_t* out = mBytes + static_cast<int64_t>(y) * mRowSpan * 4;
            for (int x = left; x < right; ++x) PutRGBA(out + 4 * x, src[x]);
        }
    }
}

// [main thread]
bool ScreenImage::Build(RAS_IBitmap* bitmap, bool doubled, const IRECT* area) {
    if (!bitmap || !bitmap->getBits() || bitmap->getWidth() <= 0 || bitmap->getHeight() <= 0) {
        mBytes = nullptr;
        mWidth = mHeight = mRowSpan = 0;
        mDoubled = false;
        return false;
    }
    const int w = bitmap->getWidth();
    const int h = bitmap->getHeight();
    const int scale = doubled ? 2 : 1;
    // The partial path needs the same doubling and a size of scale times the bitmap's: a 100 x 50
    // bitmap, doubled, needs a 200 x 100 image.
    if (area && mBytes && mDoubled == doubled && mWidth == scale * w && mHeight == scale * h) {
        const int left = std::max(area->L, 0), top = std::max(area->T, 0);
        const int right = std::min(area->R, w), bottom = std::min(area->B, h);
        if (left < right && top < bottom) Convert(bitmap, left, top, right, bottom);
        return true;
    }
    // The reset leaves Bytes null if both reservations fail.
    mBytes = nullptr;
    mWidth = mHeight = mRowSpan = 0;
    // If the doubled block cannot be had, mDoubled is false and the single-size block is tried.
    // For w = 101 the doubled row span is (202 + 3) & ~3 = 204.
    mDoubled = doubled && Reserve(DoubledRowSpan(w), 2 * h);
    if (!mDoubled && !Reserve(w, h)) return false;
    mWidth = mDoubled ? 2 * w : w;
    mHeight = mDoubled ? 2 * h : h;
    mRowSpan = mDoubled ? DoubledRowSpan(w) : w;
    Convert(bitmap, 0, 0, w, h);
    return true;
}
