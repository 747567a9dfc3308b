#pragma once
// A bitmap whose pixels live in an ordinary heap block, top-down, rows padded
// to the line alignment and the first pixel 64-byte aligned.
#include "raster/RAS_IBitmap.h"

#include <cstdint>

class RAS_MemBitmap : public RAS_IBitmap {
public:
    // [main thread] linealign: row alignment in pixels; its lowest set bit
    // counts (values below 2 mean none) and at most 17 pixels of padding
    // apply (mask 16). Every caller passes 4. Allocates when w and h >= 1.
    explicit RAS_MemBitmap(int w = 0, int h = 0, int linealign = 4);
    ~RAS_MemBitmap() override;

    RAS_pixel* getBits() override;
    int getWidth() override { return mWidth; }
    int getHeight() override { return mHeight; }
    int getRowSpan() override { return (mWidth + mMask) & ~mMask; }
    // [main thread] Grows the block by a quarter beyond the need and never
    // shrinks it. A size of 0, a negative size or a block whose byte count
    // an int cannot hold leaves 0 x 0 without pixels (and still returns
    // true); so does a failed allocation.
    bool resize(int w, int h) override;

    // Bytes usable from getBits() (the block holds 63 more for alignment).
    int64_t allocatedBytes() const { return mAllocated; }

private:
    void release();

    unsigned char* mBlock = nullptr; // owned, from KIT_Malloc
    int mWidth = 0;
    int mHeight = 0;
    int64_t mAllocated = 0;
    int mMask = 0; // row span = (width + mask) & ~mask
};
