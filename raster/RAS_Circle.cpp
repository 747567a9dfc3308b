#include "raster/RAS_Circle.h"

#include "raster/RAS_CircleDrawer.h"
#include "raster/RAS_CircleMaps.h"
#include "raster/RAS_Glyph.h"
#include "raster/RAS_Pixel.h"

namespace {

// The circle shape (cy already in stored coordinates) with the whole bitmap
// as its box; the clip test is skipped when the circle with a 2-pixel margin
// lies inside.
void DrawWhole(RAS_IBitmap* dest, float cx, float cy, float r, RAS_pixel colour, float alpha,
               int mode, bool antialias, bool filled) {
    const int width = dest->getWidth(), height = dest->getHeight();
    const int ia = RAS_AlphaToWeight(alpha);
    if (ia == 0) return;
    const bool test =
        !(cx - r - 2 >= 0 && cy - r - 2 >= 0 && cx + r + 2 < width && cy + r + 2 < height);
    RAS_DrawCircleShape(dest, RAS_CircleBox{0, 0, width, height}, test, colour, ia, mode, antialias,
                        filled, cx, cy, r);
}

float Stored(RAS_IBitmap* dest, float cy) {
    return dest->isFlipped() ? static_cast<float>(dest->getHeight() - 1) - cy : cy;
}

} // namespace

void RAS_Circle(RAS_IBitmap* dest, float cx, float cy, float r, RAS_pixel colour, float alpha,
                int mode, bool antialias) {
    if (!dest || dest->getWidth() < 1 || dest->getHeight() < 1) return;
    if (!RAS_CircleMayTouch(dest->getWidth(), dest->getHeight(), cx, cy, r)) return;
    int size = 0;
    if (const uint8_t* map = RAS_SmallCircleMap(r, antialias, &size)) {
        // Picture coordinates: the glyph drawing maps the rows itself.
        RAS_DrawGlyph(dest, static_cast<int>(cx - r), static_cast<int>(cy - r), colour, map, size,
                      size, alpha, mode);
        return;
    }
    DrawWhole(dest, cx, Stored(dest, cy), r, colour, alpha, mode, antialias, false);
}

void RAS_FillCircle(RAS_IBitmap* dest, float cx, float cy, float r, RAS_pixel colour, float alpha,
                    int mode, bool antialias) {
    if (!dest || dest->getWidth() < 1 || dest->getHeight() < 1) return;
    cy = Stored(dest, cy);
    if (!RAS_CircleMayTouch(dest->getWidth(), dest->getHeight(), cx, cy, r)) return;
    DrawWhole(dest, cx, cy, r, colour, alpha, mode, antialias, true);
}
