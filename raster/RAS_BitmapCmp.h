#pragma once
// Bitmap comparison.
#include "raster/RAS_IBitmap.h"

#include <cstdint>

// A rectangle by origin and size.
struct RAS_Area {
    int x, y, w, h;
};

// [main thread] Compares a and b over the bits in mask. Null bitmaps: both
// 0, a -1, b 1. Different widths give b's width - a's width, then different
// heights b's height - a's height. With rect: the smallest rectangle holding
// every pixel where (pa ^ pb) & mask is non-zero is stored and 1 returned,
// or zeros stored and 0 returned. Without rect: with the full mask the first
// non-zero byte comparison of a row (memcmp's sign) or 0; with another mask
// 1 at the first differing pixel, else 0. Rows by display position.
int RAS_BitmapCmp(RAS_IBitmap* a, RAS_IBitmap* b, RAS_Area* rect = nullptr,
                  uint32_t mask = 0xffffffff);
