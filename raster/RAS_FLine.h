#pragma once
// Lines with float end points. [any thread] no allocation, no locks; a bitmap
// is drawn by one thread at a time. Coordinates, weights and modes as in
// RAS_Line.h.
#include "raster/RAS_IBitmap.h"

// Clips the line in place to 0 .. width - 1 and 0 .. height - 1, one pixel
// short of the integer clip: a coordinate at width - 1 or height - 1 counts
// as outside, and a point moved to the far border lands on width - 2 or
// height - 2 (the anti-aliased walk also draws the pixel after). At most 33
// steps; false when nothing is left (the points are written back either way).
bool RAS_ClipFLine(float* x1, float* y1, float* x2, float* y2, int width, int height);
// The same for the rectangle left..right x top..bottom.
bool RAS_ClipFLine(float* x1, float* y1, float* x2, float* y2, int left, int top, int right,
                   int bottom);

// Without antialias: RAS_Line of the truncated end points. With it: a walk
// along the major axis from ceil(start) to floor(end) in which each step
// shares its weight between the two pixels beside the ideal line by the 16.16
// fraction of the minor coordinate. Zero-length and non-finite lines draw
// nothing; coordinates are limited to +-2^30.
void RAS_FLine(RAS_IBitmap* dest, float x1, float y1, float x2, float y2, RAS_pixel colour,
               float alpha, int mode, bool antialias);
