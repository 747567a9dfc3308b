#pragma once
// Rotation blit: a source rectangle drawn into a destination rectangle turned
// by an angle about the rectangle's centre.
//
// Pixels 0xAARRGGBB; alpha 1.0 = full weight, clamped to 0..1; mode: operator
// and source-alpha flag as for RAS_Blit, RAS_MODE_FILTER_BILINEAR for
// bilinear sampling. The destination rectangle's centre samples the source
// point (srcx + srcw / 2 + centre_dx, srcy + srch / 2 + centre_dy); each
// destination pixel samples at its top-left corner. With clip_to_source only
// the source rectangle is sampled, else the whole source; samples outside
// draw nothing, negative coordinates included. A negative dstw or dsth
// mirrors; a negative srcw or srch from the caller draws nothing. Drawing
// onto the sampled bitmap samples a copy. [main thread]
#include "raster/RAS_IBitmap.h"

// [main thread] angle in radians.
void RAS_RotatedBlit(RAS_IBitmap* dest, RAS_IBitmap* src, int dstx, int dsty, int dstw, int dsth,
                     float srcx, float srcy, float srcw, float srch, float angle,
                     bool clip_to_source, float alpha, int mode, float centre_dx = 0.0f,
                     float centre_dy = 0.0f);
