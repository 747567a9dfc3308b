#pragma once
// Integer lines: Cohen-Sutherland clipping and lines with optional
// anti-aliasing. [any thread] no allocation, no locks; a bitmap is drawn by
// one thread at a time.
//
// Coordinates are picture pixels ((0, 0) top-left; on flipped bitmaps y is
// mapped to height - 1 - y before clipping). The weight is ia = trunc(alpha x
// 256); the colour's own alpha byte is the alpha channel's source. Null
// bitmaps, bitmaps without pixels, a weight of 0 or less and modes whose low
// byte is above 5 draw nothing.
#include "raster/RAS_IBitmap.h"

// Clips the line in place to 0..width-1 x 0..height-1: each step moves the end
// point outside (the first one first) to the border of its highest outcode
// bit (bottom, top, right, left), interpolating from the current end points
// in double precision with truncation toward zero; at most 33 steps. False
// when nothing is left (the end points are written back either way).
bool RAS_ClipLine(int* x1, int* y1, int* x2, int* y2, int width, int height);
// The same for the rectangle left..right-1 x top..bottom-1.
bool RAS_ClipLine(int* x1, int* y1, int* x2, int* y2, int left, int top, int right, int bottom);

// The line from (x1, y1) to (x2, y2), both end points included, each pixel
// hit once. Copy mode at alpha exactly 1.0, 0.5, 0.25 and 0.75 on horizontal
// and vertical lines blends whole pixels by shifts. With antialias, exact
// diagonals put 3/4 of the weight on the diagonal and 1/4 on the two pixels
// between each step; other lines split each step's weight between the two
// pixels beside the ideal line, end points at full weight. Drawing from either
// end gives the same pixels.
void RAS_Line(RAS_IBitmap* dest, int x1, int y1, int x2, int y2, RAS_pixel colour, float alpha,
              int mode, bool antialias);
