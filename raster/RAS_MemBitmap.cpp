#include "raster/RAS_MemBitmap.h"

#include "toolkit/KIT_Alloc.h"

#include <climits>

namespace {
// The 63 spare bytes let getBits round the block up to 64 bytes.
constexpr int64_t kAlignSpare = 63;
// Largest block: every byte offset within it (and so every pixel index)
// fits an int.
constexpr int64_t kMaxBytes = INT_MAX - kAlignSpare;
} // namespace

RAS_MemBitmap::RAS_MemBitmap(int w, int h, int linealign) {
    if (linealign >= 2) {
        const int lowest = linealign & -linealign;
        mMask = lowest - 1 > 16 ? 16 : lowest - 1;
    }
    if (w >= 1 && h >= 1) resize(w, h);
}

RAS_MemBitmap::~RAS_MemBitmap() {
    KIT_Free(mBlock);
}

RAS_pixel* RAS_MemBitmap::getBits() {
    if (!mBlock) return nullptr;
    const uintptr_t p = (reinterpret_cast<uintptr_t>(mBlock) + 63) & ~uintptr_t(63);
    return reinterpret_cast<RAS_pixel*>(p);
}

void RAS_MemBitmap::release() {
    KIT_Free(mBlock);
    mBlock = nullptr;
    mAllocated = 0;
    mWidth = 0;
    mHeight = 0;
}

bool RAS_MemBitmap::resize(int w, int h) {
    if (w == mWidth && h == mHeight) return false;
    // In 64 bits: a crafted picture of 40000 x 40000 must not wrap to a short
    // block.
    const int64_t span = (int64_t(w) + mMask) & ~int64_t(mMask);
    if (w <= 0 || h <= 0 || span > kMaxBytes / 4 / h) {
        release();
        return true;
    }
    const int64_t need = int64_t(h) * span * 4;
    mWidth = w;
    mHeight = h;
    if (mBlock && mAllocated >= need) return true;
    if (!mBlock) {
        mAllocated = need;
        mBlock = static_cast<unsigned char*>(KIT_Malloc(size_t(need + kAlignSpare)));
    } else {
        int64_t grown = need + need / 4;
        if (grown > kMaxBytes) grown = kMaxBytes;
        unsigned char* moved =
            static_cast<unsigned char*>(KIT_Realloc(mBlock, size_t(grown + kAlignSpare)));
        if (moved) {
            mBlock = moved;
            mAllocated = grown;
        } else {
            KIT_Free(mBlock);
            mAllocated = need;
            mBlock = static_cast<unsigned char*>(KIT_Malloc(size_t(need + kAlignSpare)));
        }
    }
    if (!mBlock) release();
    return true;
}
