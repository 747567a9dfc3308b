/*
 * Averages each 2 x 2 source block into one destination pixel by adding quarter pixels.
 */
#include "raster/RAS_HalveBlit.h"

#include <algorithm>
#include <cstdint>

void RAS_HalveBlitAA(RAS_IBitmap* dest, RAS_IBitmap* src) {
    if (!dest || !src) return;
    RAS_pixel* d = dest->getBits();
    const RAS_pixel* s = src->getBits();
    if (!d || !s) return;
    const int w = std::min(dest->getWidth(), src->getWidth() / 2);
    const int h = std::min(dest->getHeight(), src->getHeight() / 2);
    const intptr_t dspan = dest->getRowSpan(), sspan = src->getRowSpan();
    // Each byte is quartered at once, and the mask drops bits shifted in from the byte above. Four
    // white pixels give 4 x 0x3f = 0xfc per channel, so no byte carries.
    const auto quarter = [](RAS_pixel p) { return (p >> 2) & 0x3f3f3f3f; };
    for (int y = 0; y < h; ++y) {
        RAS_pixel* out = d + y * dspan;
        const RAS_pixel* a = s + 2 * y * sspan;
        const RAS_pixel* b = a + sspan;
        for (int x = 0; x < w; ++x)
            out[x] = quarter(a[2 * x]) + quarter(a[2 * x + 1]) + quarter(b[2 * x]) +
                     quarter(b[2 * x + 1]);
    }
}
