#pragma once
// The affine walk behind the rotated, delta and transform blits: destination
// pixels visited row by row while a source position advances by per-pixel
// steps, the steps themselves changing from row to row. Each visited pixel
// takes a nearest or bilinear sample (RAS_Sampler.h) and a single-pixel
// combine operator.
//
// Positions are source pixels (doubles), converted once to 16.16; the window
// is the source area the walk may sample, relative to which positions are
// taken after the walk enters it at (trunc(left), trunc(top)). Samples
// outside the window draw nothing. [main thread] No allocation, except a
// copy of the window when source and destination share their pixels.
#include "raster/RAS_IBitmap.h"

struct RAS_SourceLimits {
    double left, top, right, bottom;
};

// [any thread] The source area: with clip, the rectangle (srcx, srcy, srcw, srch) cut to
// the source; without, the whole source.
RAS_SourceLimits RAS_SourceLimitsFor(RAS_IBitmap* src, bool clip, double srcx, double srcy,
                                     double srcw, double srch);

// Source position of destination pixel (dstx, dsty) and its changes: per
// pixel along a row (dsdx, dtdx), per row (dsdy, dtdy), and the change of the
// per-pixel steps per row (dsdxdy, dtdxdy).
struct RAS_DeltaSteps {
    double s0, t0, dsdx, dtdx, dsdy, dtdy, dsdxdy, dtdxdy;
};

// [main thread] Walks the dstw x dsth destination rectangle (clipped to dest; dstw and
// dsth >= 1) with a constant alpha; the operator is chosen from mode & 0x100ff
// as the other blits choose theirs, bilinear when the filter field is 0x100.
// Nothing for null bitmaps, alpha 0 or an operator above 5.
void RAS_DeltaWalk(RAS_IBitmap* dest, RAS_IBitmap* src, int dstx, int dsty, int dstw, int dsth,
                   const RAS_SourceLimits& limits, const RAS_DeltaSteps& steps, float alpha,
                   int mode);

// [main thread] The same with an alpha that starts at a0 and changes by dadx per pixel,
// dady per row, and dadx by dadxdy per row; each pixel's weight is that alpha
// x 256 clamped to 0..256. The operator is RAS_CombinerTable[mode & 0xff]
// (the source-alpha flag is not consulted).
void RAS_DeltaWalkAlpha(RAS_IBitmap* dest, RAS_IBitmap* src, int dstx, int dsty, int dstw, int dsth,
                        const RAS_SourceLimits& limits, const RAS_DeltaSteps& steps, double a0,
                        double dadx, double dady, double dadxdy, int mode);
