#include "raster/RAS_Blur.h"

#include "raster/RAS_DrawOps.h"
#include "toolkit/KIT_Alloc.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kStackRowPixels = 1024;

RAS_pixel Half(RAS_pixel p) {
    return (p >> 1) & 0x7f7f7f7fu;
}
RAS_pixel Quarter(RAS_pixel p) {
    return (p >> 2) & 0x3f3f3f3fu;
}
RAS_pixel Eighth(RAS_pixel p) {
    return (p >> 3) & 0x1f1f1f1fu;
}

// Vertical share of column i: both neighbour rows at 1/8, or the one that
// exists at 1/4 (at least one of a and b is present).
RAS_pixel Vertical(const RAS_pixel* a, const RAS_pixel* b, int i) {
    if (a && b) return Eighth(a[i]) + Eighth(b[i]);
    return Quarter(a ? a[i] : b[i]);
}

// One output row of n >= 2 pixels from the row cur and its neighbour rows a
// and b (either may be null at the area's top or bottom).
void BlurRow(RAS_pixel* out, const RAS_pixel* cur, const RAS_pixel* a, const RAS_pixel* b, int n) {
    out[0] = Half(cur[0]) + Quarter(cur[1]) + Vertical(a, b, 0);
    for (int i = 1; i < n - 1; ++i)
        out[i] = Half(cur[i]) + Eighth(cur[i - 1]) + Eighth(cur[i + 1]) + Vertical(a, b, i);
    out[n - 1] = Half(cur[n - 1]) + Quarter(cur[n - 2]) + Vertical(a, b, n - 1);
}

} // namespace

void RAS_Blur(RAS_IBitmap* dest, RAS_IBitmap* src, int dstx, int dsty, int srcx, int srcy, int srcw,
              int srch) {
    if (!dest || !src) return;
    RAS_pixel* sbits = src->getBits();
    RAS_pixel* dbits = dest->getBits();
    if (!sbits || !dbits) return;
    const int sw = src->getWidth(), sh = src->getHeight(), dw = dest->getWidth(),
              dh = dest->getHeight();
    int64_t left = std::max(srcx, 0), top = std::max(srcy, 0);
    int64_t right = std::min<int64_t>(static_cast<int64_t>(srcx) + srcw, sw);
    int64_t bottom = std::min<int64_t>(static_cast<int64_t>(srcy) + srch, sh);
    if (dstx < 0) {
        left -= dstx;
        dstx = 0;
    }
    if (dsty < 0) {
        top -= dsty;
        dsty = 0;
    }
    if (left >= right || top >= bottom || dstx >= dw || dsty >= dh) return;
    right = std::min<int64_t>(right, left + dw - dstx);
    bottom = std::min<int64_t>(bottom, top + dh - dsty);
    if (right - left < 2 || bottom - top < 2) return;
    const int n = static_cast<int>(right - left);
    const int rows = static_cast<int>(bottom - top);
    const int t = static_cast<int>(top);
    const int sspan = src->getRowSpan(), dspan = dest->getRowSpan();
    const bool sflip = src->isFlipped(), dflip = dest->isFlipped();
    auto srcRow = [&](int j) { return RAS_RowAt(sbits, sspan, sh, sflip, t + j) + left; };
    auto dstRow = [&](int j) { return RAS_RowAt(dbits, dspan, dh, dflip, dsty + j) + dstx; };

    if (src != dest) {
        for (int j = 0; j < rows; ++j) {
            BlurRow(dstRow(j), srcRow(j), j > 0 ? srcRow(j - 1) : nullptr,
                    j + 1 < rows ? srcRow(j + 1) : nullptr, n);
        }
        return;
    }

    // In place: each source row is saved (two alternating halves of the work
    // buffer) before any output can overwrite it. Rows are walked away from
    // the direction the area moves, so that the row not yet visited is still
    // untouched when it is read as the far neighbour.
    RAS_pixel stackRows[2 * kStackRowPixels];
    RAS_pixel* work = stackRows;
    if (n > kStackRowPixels) {
        work = static_cast<RAS_pixel*>(KIT_Malloc(sizeof(RAS_pixel) * 2 * static_cast<size_t>(n)));
        if (!work) return;
    }
    const bool downward = dsty <= t;
    for (int k = 0; k < rows; ++k) {
        const int j = downward ? k : rows - 1 - k;
        const int nextRow = downward ? j + 1 : j - 1;
        RAS_pixel* saved = work + (k & 1) * n;
        std::memcpy(saved, srcRow(j), sizeof(RAS_pixel) * n);
        const RAS_pixel* previous = k > 0 ? work + ((k - 1) & 1) * n : nullptr;
        const RAS_pixel* next = nextRow >= 0 && nextRow < rows ? srcRow(nextRow) : nullptr;
        BlurRow(dstRow(j), saved, previous, next, n);
    }
    if (work != stackRows) KIT_Free(work);
}
