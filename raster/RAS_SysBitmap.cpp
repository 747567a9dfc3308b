/*
 * Keeps the pixels in a drawing-layer memory context. The constructor goes through resize, which
 * keeps the context while it is big enough and otherwise drops it and makes a new one.
 * dropContext, which the destructor also runs, deletes the context and clears the pixel pointer.
 */
#include "raster/RAS_SysBitmap.h"

#include "platform/mac/gdi/Gdi.h"

#include <climits>
#include <cstdint>

RAS_SysBitmap::RAS_SysBitmap(int w, int h) {
    resize(w, h);
}

RAS_SysBitmap::~RAS_SysBitmap() {
    dropContext();
}

void RAS_SysBitmap::dropContext() {
    if (mContext) GdiDeleteContext(mContext);
    mContext = nullptr;
    mBits = nullptr;
}

bool RAS_SysBitmap::resize(int w, int h) {
    if (w == mWidth && h == mHeight) return false;
    if (w >= 1 && h >= 1 && mContext && mAllocWidth >= w && mAllocHeight >= h) {
        mWidth = w;
        mHeight = h;
        return true;
    }
    dropContext();
    // The block must stay within what an int pixel index reaches, like a
    // memory bitmap's.
    const int64_t span = (int64_t(w) + 3) & ~int64_t(3);
    // Example: w = 5 rounds up to a span of 8, so 8 x h must stay at or below (INT_MAX - 63) / 4.
    if (w < 1 || h < 1 || span * h > (int64_t(INT_MAX) - 63) / 4) {
        mWidth = mHeight = mAllocWidth = mAllocHeight = 0;
        return false;
    }
    mAllocWidth = int(span);
    mAllocHeight = h;
    mContext = GdiCreateMemoryContext(mAllocWidth, mAllocHeight);
    mBits = mContext ? static_cast<RAS_pixel*>(GdiGetContextBits(mContext)) : nullptr;
    if (!mBits) {
        dropContext();
        mWidth = mHeight = mAllocWidth = mAllocHeight = 0;
        return true;
    }
    mWidth = w;
    mHeight = h;
    return true;
}
