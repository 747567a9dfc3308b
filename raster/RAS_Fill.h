#pragma once
// Rectangle fills of a destination bitmap: colour fills with a combine mode,
// whole-bitmap clear, bit-mask clear and gradients.
// [any thread] no allocation, no locks; a bitmap is drawn by one thread at a time.
//
// Pixels are 0xAARRGGBB (bytes B, G, R, A in memory); mode words and the
// integer weight ia = trunc(alpha x 256) are those of RAS_Pixel.h. Rectangles
// are x, y, w, h in picture pixels and are clipped to the bitmap: a negative x
// shortens w by -x and starts at 0 (likewise y), then w and h are limited to the
// bitmap. Null bitmaps, bitmaps without pixels, empty clipped rectangles, zero
// weights and modes whose low byte is above 5 draw nothing.
#include "raster/RAS_IBitmap.h"

// Combines colour into the rectangle by the mode's operator at weight ia, with
// ia itself as the alpha channel's source value. Copy at ia 64, 128, 192 and
// 256 blends whole pixels with shifts and masks (the colour's alpha byte then
// takes part like the others). With RAS_MODE_USE_SOURCE_ALPHA the alpha is
// first scaled by the colour's alpha byte / 255.
void RAS_FillRect(RAS_IBitmap* dest, int x, int y, int w, int h, RAS_pixel colour, float alpha,
                  int mode);

// Every pixel of the bitmap becomes colour (hook RAS_EXT_CLEAR first).
void RAS_Clear(RAS_IBitmap* dest, RAS_pixel colour);

// Every pixel p of the clipped rectangle becomes (p & andmask) | orbits.
void RAS_ClearRect(RAS_IBitmap* dest, int x, int y, int w, int h, RAS_pixel andmask,
                   RAS_pixel orbits);

// Linear gradient: start red, green, blue and alpha in 0..1, their change per
// column (dx*) and per row (dy*). Each pixel runs the mode's operator with the
// gradient colour (channels x 255) and the weight alpha x 256, which is also
// the alpha channel's source value; copy clamps its results, so at alpha 1.0
// it stores the gradient colour with alpha 255. Channel values are limited to
// -4096..4096 and weights to 0..256 before combining.
void RAS_GradRect(RAS_IBitmap* dest, int x, int y, int w, int h, float r, float g, float b, float a,
                  float dxr, float dxg, float dxb, float dxa, float dyr, float dyg, float dyb,
                  float dya, int mode);

// Clipped rectangle of a fill: first row of it, the step between its rows in
// pixels (negative on flipped bitmaps) and its size. False when nothing is left.
struct RAS_RectSpan {
    RAS_pixel* first;
    int step;
    int w, h;
};
bool RAS_ClipRectSpan(RAS_IBitmap* dest, int x, int y, int w, int h, RAS_RectSpan* out);
