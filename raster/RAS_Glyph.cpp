/*
 * Draws an 8-bit alpha map in one colour. RAS_DrawGlyphEx first offers packed maps to the bitmap's
 * acceleration hook, then clips the map to the bitmap and turns alpha into an integer weight.
 * RAS_DispatchMode then picks the operator, and GlyphRows calls its Apply for each covered pixel.
 */
#include "raster/RAS_Glyph.h"

#include "raster/RAS_DrawOps.h"

#include <algorithm>

namespace {

// Op is the operator chosen by RAS_DispatchMode, and the area is already clipped. The weight
// scales ia by coverage: ia 128 with m 200 gives 25600 / 256 = 100.
template <class Op>
void GlyphRows(RAS_IBitmap* dest, int x, int y, RAS_pixel colour, const uint8_t* map, int w,
               int span, int h, int ia) {
    const int r = RAS_Red(colour), g = RAS_Green(colour), b = RAS_Blue(colour),
              a = RAS_Alpha(colour);
    RAS_pixel* bits = dest->getBits();
    const int rowSpan = dest->getRowSpan(), height = dest->getHeight();
    const bool flipped = dest->isFlipped();
    for (int j = 0; j < h; ++j, map += span) {
        RAS_pixel* row = RAS_RowAt(bits, rowSpan, height, flipped, y + j) + x;
        for (int i = 0; i < w; ++i) {
            if (map[i]) Op::Apply(row + i, r, g, b, a, (ia * map[i]) / 256);
        }
    }
}

} // namespace

void RAS_DrawGlyphEx(RAS_IBitmap* dest, int x, int y, RAS_pixel colour, const uint8_t* map,
                     int width, int span, int height, float alpha, int mode) {
    if (!dest || !map) return;
    // The hook record has no span field, so only packed maps are offered to it.
    if (span == width) {
        RAS_ExtDrawGlyph request = {x, y, colour, map, width, height, alpha, mode};
        if (RAS_TryHook(dest, RAS_EXT_DRAWGLYPH, &request)) return;
    }
    if (!dest->getBits() || width <= 0 || height <= 0) return;
    // Map columns and rows left of and above the bitmap are skipped; in 64
    // bits, and the map pointer moved only once something is left to draw.
    const int64_t skipX = x < 0 ? -static_cast<int64_t>(x) : 0;
    const int64_t skipY = y < 0 ? -static_cast<int64_t>(y) : 0;
    x = std::max(x, 0);
    y = std::max(y, 0);
    const int64_t w = std::min<int64_t>(width - skipX, dest->getWidth() - static_cast<int64_t>(x));
    const int64_t h =
        std::min<int64_t>(height - skipY, dest->getHeight() - static_cast<int64_t>(y));
    if (w <= 0 || h <= 0) return;
    // Moves past whole map rows first, then columns: at x -3, y -2 with span 16 the map advances 2
    // x 16 + 3 = 35 bytes.
    map += skipY * span + skipX;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    const int ia = RAS_AlphaToWeight(alpha);
    if (ia == 0) return;
    RAS_DispatchMode(mode, [&](auto op) {
        GlyphRows<decltype(op)>(dest, x, y, colour, map, width, span, height, ia);
    });
}

void RAS_DrawGlyph(RAS_IBitmap* dest, int x, int y, RAS_pixel colour, const uint8_t* map, int width,
                   int height, float alpha, int mode) {
    RAS_DrawGlyphEx(dest, x, y, colour, map, width, width, height, alpha, mode);
}
