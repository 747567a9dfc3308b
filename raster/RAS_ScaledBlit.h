#pragma once
// Resampling blit: a float rectangle of the source drawn into an integer
// rectangle of the destination, nearest, bilinear or box-filtered.
//
// Pixels 0xAARRGGBB; alpha 1.0 = full weight, clamped to 0..1; mode: operator
// and source-alpha flag as for RAS_Blit, RAS_MODE_FILTER_BILINEAR for bilinear
// sampling (and a box filter when shrinking by 1.7 or more both ways). A
// negative dstw or dsth mirrors the drawing; a negative srcw or srch draws
// nothing. Samples never come from outside the source rectangle's whole pixels
// nor from outside the source; nothing is written outside the destination.
// Equal sizes (within 0.001) become RAS_Blit, with the bilinear filter only
// when srcx and srcy are within 0.03 of whole pixels. The acceleration hook
// RAS_EXT_SCALEDBLIT sees the caller's arguments. When source and destination
// share their pixels the source window is copied to a temporary bitmap first
// (the one case that allocates). [main thread]
#include "raster/RAS_IBitmap.h"

// [main thread]
void RAS_ScaledBlit(RAS_IBitmap* dest, RAS_IBitmap* src, int dstx, int dsty, int dstw, int dsth,
                    float srcx, float srcy, float srcw, float srch, float alpha, int mode);
