#pragma once
// Filled trapezoids, convex polygons and triangles.
// [any thread] no allocation for polygons of up to 512 points, no locks; a
// bitmap is drawn by one thread at a time.
//
// Coordinates are picture pixels (on flipped bitmaps y is mapped to height -
// 1 - y first). Every pixel of a fill is combined once: copy mode at ia 256,
// 128, 64 and 192 by whole-pixel shifts, otherwise the mode's operator with
// the colour's own alpha byte as the alpha source. Null bitmaps, bitmaps
// without pixels, a zero weight and modes above 5 draw nothing.
#include "raster/RAS_IBitmap.h"

// Fills rows y1..y2 between the span x1a..x1b at y1 and the span x2a..x2b at
// y2, both spans inclusive and either order. Each edge steps by a 16.16
// slope (limited to +-2^13 pixels a row); rows above the bitmap advance the
// edges without drawing.
void RAS_FillTrapezoid(RAS_IBitmap* dest, int x1a, int x1b, int y1, int x2a, int x2b, int y2,
                       RAS_pixel colour, float alpha, int mode);

// Fills the convex polygon of count points (x[i], y[i]), in any order, edges
// included. Points sharing one y fill the single row between the smallest and
// largest x. Fewer than 3 points draw nothing; more than 512 are held in a
// heap buffer (nothing is drawn when it cannot be had).
void RAS_FillConvexPolygon(RAS_IBitmap* dest, const int* x, const int* y, int count,
                           RAS_pixel colour, float alpha, int mode);

// RAS_FillConvexPolygon of the three points.
void RAS_FillTriangle(RAS_IBitmap* dest, int x1, int y1, int x2, int y2, int x3, int y3,
                      RAS_pixel colour, float alpha, int mode);
