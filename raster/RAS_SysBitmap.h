#pragma once
// A bitmap whose pixels live in a memory context of the drawing layer, so
// that system text and shapes drawn through getDC() and raster operations
// through getBits() reach the same pixels. Rows are top-down, the row span a
// multiple of 4 pixels, the first pixel 64-byte aligned.
#include "raster/RAS_IBitmap.h"

class RAS_SysBitmap : public RAS_IBitmap {
public:
    // [main thread] Creates the context when w and h are >= 1.
    explicit RAS_SysBitmap(int w = 0, int h = 0);
    ~RAS_SysBitmap() override;

    RAS_pixel* getBits() override { return mBits; }
    int getWidth() override { return mWidth; }
    int getHeight() override { return mHeight; }
    int getRowSpan() override { return mAllocWidth; }
    // [main thread] False when the size is already w x h. A context at least
    // w x h is kept (true). Otherwise the context is replaced by one of
    // ((w + 3) & ~3) x h (true; on failure the bitmap is 0 x 0 without
    // pixels); a width or height below 1, or a size whose pixels an int
    // cannot index, leaves 0 x 0 without a context and returns false.
    bool resize(int w, int h) override;
    GdiContext* getDC() override { return mContext; }

private:
    void dropContext();

    int mWidth = 0;
    int mHeight = 0;
    GdiContext* mContext = nullptr; // owned
    RAS_pixel* mBits = nullptr;     // the context's first pixel
    int mAllocWidth = 0;            // row span
    int mAllocHeight = 0;
};
