/*
 * Compares two bitmaps pixel by pixel under a bit mask. Null bitmaps and unequal sizes are ordered
 * first. With rect, the bounding box of the differing pixels is written there and 1 or 0 is
 * returned. Otherwise the result is the memcmp order of the rows when the mask keeps every bit, or
 * 1 at the first masked difference.
 */
#include "raster/RAS_BitmapCmp.h"

#include <algorithm>
#include <cstring>

int RAS_BitmapCmp(RAS_IBitmap* a, RAS_IBitmap* b, RAS_Area* rect, uint32_t mask) {
    if (!a || !b) return a ? 1 : (b ? -1 : 0);
    // The sign follows b minus a; e.g. a bitmap a 10 wide against b 12 wide returns 2.
    if (a->getWidth() != b->getWidth()) return b->getWidth() - a->getWidth();
    if (a->getHeight() != b->getHeight()) return b->getHeight() - a->getHeight();
    const int w = a->getWidth(), h = a->getHeight();
    // Sizes are equal; a bitmap without pixels has none to differ.
    const bool pixels = a->getBits() && b->getBits() && w > 0 && h > 0;

    if (rect) {
        // The box starts inverted, so right stays -1 until a difference is found.
        int left = w, top = h, right = -1, bottom = -1;
        for (int y = 0; pixels && y < h; ++y) {
            const RAS_pixel* pa = a->rowAt(y);
            const RAS_pixel* pb = b->rowAt(y);
            for (int x = 0; x < w; ++x)
                if ((pa[x] ^ pb[x]) & mask) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
        }
        if (right < 0) {
            *rect = {0, 0, 0, 0};
            return 0;
        }
        *rect = {left, top, right - left + 1, bottom - top + 1};
        return 1;
    }
    for (int y = 0; pixels && y < h; ++y) {
        const RAS_pixel* pa = a->rowAt(y);
        const RAS_pixel* pb = b->rowAt(y);
        if (mask == 0xffffffff) {
            // Rows are compared as bytes, so a nonzero result gives memcmp's order, not a pixel
            // value difference.
            if (const int c = std::memcmp(pa, pb, size_t(w) * sizeof(RAS_pixel))) return c;
            continue;
        }
        for (int x = 0; x < w; ++x)
            if ((pa[x] ^ pb[x]) & mask) return 1;
    }
    return 0;
}
