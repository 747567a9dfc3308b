#pragma once
// Quadratic and cubic Bezier curves drawn as float-line segments, and cubic
// fills against a horizontal or vertical base line. [any thread] no
// allocation, no locks; a bitmap is drawn by one thread at a time.
// Coordinates, weights and modes as in RAS_Line.h.
//
// Segment count n = max(1, trunc(L x (t1 - t0) / tolerance)), L the length
// of the control polygon and t0..t1 the parameters left after clipping; a
// tolerance of 0 or less counts as 1, and n is limited to 65536. Non-finite
// coordinates draw nothing.
#include "raster/RAS_IBitmap.h"

// Start to end through one control point, oriented so that x grows, clipped
// to x 0 .. width - 1 by solving the curve for those x; n segments.
void RAS_DrawQBezier(RAS_IBitmap* dest, float sx, float sy, float cx, float cy, float ex, float ey,
                     RAS_pixel colour, float alpha, int mode, bool antialias, float tolerance);

// Start to end through two control points (the hook RAS_EXT_CBEZIER is asked
// first), oriented so that x grows, clipped to x 0 .. width (the parameter of
// a border x found by 8 halvings, its y interpolated); max(1, n - 1)
// segments, the last spanning two steps when n >= 3.
void RAS_DrawCBezier(RAS_IBitmap* dest, float sx, float sy, float c1x, float c1y, float c2x,
                     float c2y, float ex, float ey, RAS_pixel colour, float alpha, int mode,
                     bool antialias, float tolerance);

// Fills between the cubic (set up as in RAS_DrawCBezier) and the row baseY,
// in strips of columns from one curve step to the next (x truncated, y
// rounded): a quadrilateral when the strip's curve ends lie on one side of
// the base, two triangles split where it crosses, a vertical line for a strip
// one pixel wide.
void RAS_FillCBezier(RAS_IBitmap* dest, float sx, float sy, float c1x, float c1y, float c2x,
                     float c2y, float ex, float ey, float baseY, RAS_pixel colour, float alpha,
                     int mode, float tolerance);
// The same against the column baseX, with the axes exchanged.
void RAS_FillCBezierX(RAS_IBitmap* dest, float sx, float sy, float c1x, float c1y, float c2x,
                      float c2y, float ex, float ey, float baseX, RAS_pixel colour, float alpha,
                      int mode, float tolerance);
