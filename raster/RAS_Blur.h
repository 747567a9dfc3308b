#pragma once
// One pass of a plus-shaped blur. [any thread] allocates only for areas wider
// than 1024 pixels drawn in place; no locks.
#include "raster/RAS_IBitmap.h"

// Blurs the source area (srcx, srcy, srcw, srch) into dest at (dstx, dsty).
// Each pixel becomes c/2 + (l + r + u + d)/8, every term shifted and
// byte-masked on the whole pixel (so the result truncates: uniform white
// gives 0xfb inside); at the area's edges the missing neighbour's share goes
// to the opposite one (c/2 + r/4 + u/8 + d/8 on the first column, c/2 + h/4 +
// v/4 in corners). The area is clipped to both bitmaps; fewer than 2 columns
// or rows draw nothing. src may be dest, also with the areas overlapping:
// every output is computed from the values before the pass. When the working
// rows of a wide in-place pass cannot be allocated nothing is drawn.
void RAS_Blur(RAS_IBitmap* dest, RAS_IBitmap* src, int dstx, int dsty, int srcx, int srcy, int srcw,
              int srch);
