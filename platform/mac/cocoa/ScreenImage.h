#pragma once
// The editor's draw bitmap as the screen takes it: 8-bit R, G, B, A bytes
// per pixel (AppKit on this platform has no 32-bit little-endian format,
// so the raster library's B, G, R, A memory order is swizzled), optionally
// pixel-doubled for a display of two device pixels per point. The editor is
// opaque: every alpha byte is 255, whatever the drawing layer left in the
// pixel's top byte.
#include "toolkit/KIT_HeapBuf.h"

#include <cstdint>

class RAS_IBitmap;
struct IRECT;

class ScreenImage {
public:
    ScreenImage() = default;
    ScreenImage(const ScreenImage&) = delete;
    ScreenImage& operator=(const ScreenImage&) = delete;

    // [main thread] may allocate. Converts the bitmap; doubled: every pixel
    // becomes a 2 x 2 block and rows are ((2w + 3) & ~3) pixels wide. When
    // the doubled image's memory cannot be had the image is made at the
    // bitmap's own size. With area (bitmap pixels; clipped to the bitmap),
    // an image of the same shape as the last one only has that area
    // converted again: the caller shows no more of it than the area. False
    // (nothing made) for a null or empty bitmap or when no memory can be had.
    bool Build(RAS_IBitmap* bitmap, bool doubled, const IRECT* area = nullptr);

    // The pixels, 32-byte aligned; null before a successful Build.
    uint8_t* Bytes() const { return mBytes; }
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    // Pixels per row (at least Width()).
    int RowSpan() const { return mRowSpan; }
    bool IsDoubled() const { return mDoubled; }

    // The row span of a doubled image of a source w pixels wide.
    static int DoubledRowSpan(int w) { return (2 * w + 3) & ~3; }

private:
    // Points mBytes at a 32-byte aligned block of rowSpan x h pixels.
    bool Reserve(int rowSpan, int h);
    // Converts the source rows top..bottom - 1 and columns left..right - 1.
    void Convert(RAS_IBitmap* bitmap, int left, int top, int right, int bottom);

    KIT_HeapBuf mBuffer;
    uint8_t* mBytes = nullptr;
    int mWidth = 0;
    int mHeight = 0;
    int mRowSpan = 0;
    bool mDoubled = false;
};
