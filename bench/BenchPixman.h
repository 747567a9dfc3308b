#pragma once
// pixman, the yardstick of the raster benchmarks, over our bitmaps.
#include "raster/RAS_MemBitmap.h"

#include <pixman.h>

namespace benchsupport {

// pixman's view of a bitmap's pixels (no copy; the bitmap must outlive the
// image). pixman takes colour premultiplied by alpha: see Premultiply.
inline pixman_image_t* Wrap(RAS_MemBitmap& bm) {
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, bm.getWidth(), bm.getHeight(),
                                    reinterpret_cast<uint32_t*>(bm.getBits()), bm.getRowSpan() * 4);
}

// Colour times alpha, rounded, in place: our pictures as pixman reads them.
inline void Premultiply(RAS_MemBitmap& bm) {
    for (int y = 0; y < bm.getHeight(); ++y)
        for (int x = 0; x < bm.getWidth(); ++x) {
            RAS_pixel& p = bm.rowAt(y)[x];
            const RAS_pixel a = p >> 24;
            const auto mul = [a](RAS_pixel c) { return (c * a + 127) / 255; };
            p = a << 24 | mul((p >> 16) & 0xff) << 16 | mul((p >> 8) & 0xff) << 8 | mul(p & 0xff);
        }
}

} // namespace benchsupport
