#pragma once
// Affine blits: the source walked with steps given by the caller.
//
// Pixels 0xAARRGGBB; alpha 1.0 = full weight, clamped to 0..1; mode: the
// operator (and, for RAS_DeltaBlit, the source-alpha flag) as for RAS_Blit,
// RAS_MODE_FILTER_BILINEAR for bilinear sampling. Destination pixel
// (dstx + i, dsty + j) samples the source at (srcx, srcy) + i (dsdx, dtdx) +
// j (dsdy, dtdy), the per-pixel steps growing by (dsdxdy, dtdxdy) per row.
// With clip_to_source only the source rectangle (srcx, srcy, srcw, srch) is
// sampled, else the whole source; samples outside draw nothing, negative
// coordinates included. A negative dstw or dsth moves the rectangle left or
// up and starts at srcx + srcw (srcy + srch); a negative srcw or srch from
// the caller draws nothing. Drawing onto the sampled bitmap samples a copy.
// [main thread]
#include "raster/RAS_IBitmap.h"

// [main thread]
void RAS_DeltaBlit(RAS_IBitmap* dest, RAS_IBitmap* src, int dstx, int dsty, int dstw, int dsth,
                   float srcx, float srcy, float srcw, float srch, double dsdx, double dtdx,
                   double dsdy, double dtdy, double dsdxdy, double dtdxdy, bool clip_to_source,
                   float alpha, int mode);

// [main thread] As RAS_DeltaBlit with an alpha that starts at `alpha` and changes by dadx
// per pixel, dady per row and dadx by dadxdy per row, clamped to 0..1 at each
// pixel. The operator is mode & 0xff's plain form (the source-alpha flag is
// not consulted). Nearly constant alphas (each change times the rectangle's
// size below 0.0001) are RAS_DeltaBlit with the start alpha.
void RAS_DeltaBlitAlpha(RAS_IBitmap* dest, RAS_IBitmap* src, int dstx, int dsty, int dstw, int dsth,
                        float srcx, float srcy, float srcw, float srch, double dsdx, double dtdx,
                        double dsdy, double dtdy, double dsdxdy, double dtdxdy, bool clip_to_source,
                        double alpha, double dadx, double dady, double dadxdy, int mode);
