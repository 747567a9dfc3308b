#pragma once
// 2:1 reduction with a 2 x 2 box: destination pixel (x, y) = the sum over the
// source block at (2x, 2y) of (p >> 2) & 0x3f3f3f3f (each quarter truncated
// before the sum). Covers min(dest, src / 2) in each direction; rows are
// taken top-down in storage order whatever isFlipped says. Source and
// destination may be the same bitmap (each pixel is written after the block
// it reads). Nothing for null bitmaps or bitmaps without pixels.
// [main thread] No allocation.
#include "raster/RAS_IBitmap.h"

// [main thread]
void RAS_HalveBlitAA(RAS_IBitmap* dest, RAS_IBitmap* src);
