/*
 * Prepares affine blits for the walk in RAS_DeltaWalk.h. Place rejects null bitmaps, zero
 * destination sizes and negative or NaN source sizes, computes the source limits and mirrors a
 * negative destination size. RAS_DeltaBlit passes the placement to RAS_DeltaWalk with a constant
 * alpha. RAS_DeltaBlitAlpha uses RAS_DeltaBlit when its alpha hardly changes, and
 * RAS_DeltaWalkAlpha otherwise.
 */
#include "raster/RAS_DeltaBlit.h"

#include "raster/RAS_DeltaWalk.h"

#include <cmath>
#include <cstdint>

namespace {

struct Placed {
    int dstx, dsty, dstw, dsth;
    RAS_SourceLimits limits;
    double s0, t0;
};

// Source limits, then the mirroring of a negative destination size. False
// when nothing can be drawn.
bool Place(RAS_IBitmap* dest, RAS_IBitmap* src, int dstx, int dsty, int dstw, int dsth, double srcx,
           double srcy, double srcw, double srch, bool clip, Placed* out) {
    if (!dest || !src || dstw == 0 || dsth == 0) return false;
    if (!(srcw >= 0.0) || !(srch >= 0.0)) return false;
    // The limits come from the caller's unmirrored srcx and srcy, so mirroring moves only the
    // start sample and not the window.
    const RAS_SourceLimits limits = RAS_SourceLimitsFor(src, clip, srcx, srcy, srcw, srch);
    // 64 bits, so adding a negative w to x cannot overflow; e.g. dstx 10 with dstw -4 gives x 6, w
    // 4 and a start at srcx + srcw.
    int64_t x = dstx, y = dsty, w = dstw, h = dsth;
    if (w < 0) x += w, w = -w, srcx += srcw;
    if (h < 0) y += h, h = -h, srcy += srch;
    // dstw of INT32_MIN mirrors to w = 2^31, which is past the int range and draws nothing.
    if (x < INT32_MIN || y < INT32_MIN || w > INT32_MAX || h > INT32_MAX) return false;
    *out = {int(x), int(y), int(w), int(h), limits, srcx, srcy};
    return true;
}

} // namespace

void RAS_DeltaBlit(RAS_IBitmap* dest, RAS_IBitmap* src, int dstx, int dsty, int dstw, int dsth,
                   float srcx, float srcy, float srcw, float srch, double dsdx, double dtdx,
                   double dsdy, double dtdy, double dsdxdy, double dtdxdy, bool clip_to_source,
                   float alpha, int mode) {
    Placed p;
    if (!Place(dest, src, dstx, dsty, dstw, dsth, srcx, srcy, srcw, srch, clip_to_source, &p))
        return;
    RAS_DeltaWalk(dest, src, p.dstx, p.dsty, p.dstw, p.dsth, p.limits,
                  {p.s0, p.t0, dsdx, dtdx, dsdy, dtdy, dsdxdy, dtdxdy}, alpha, mode);
}

void RAS_DeltaBlitAlpha(RAS_IBitmap* dest, RAS_IBitmap* src, int dstx, int dsty, int dstw, int dsth,
                        float srcx, float srcy, float srcw, float srch, double dsdx, double dtdx,
                        double dsdy, double dtdy, double dsdxdy, double dtdxdy, bool clip_to_source,
                        double alpha, double dadx, double dady, double dadxdy, int mode) {
    // Each change is multiplied by the size it spans, with dadxdy weighed by dsth only; e.g. dadx
    // 1e-6 over 50 columns is 5e-5, below the threshold.
    if (std::fabs(dadx * dstw) < 0.0001 && std::fabs(dady * dsth) < 0.0001 &&
        std::fabs(dadxdy * dsth) < 0.0001) {
        RAS_DeltaBlit(dest, src, dstx, dsty, dstw, dsth, srcx, srcy, srcw, srch, dsdx, dtdx, dsdy,
                      dtdy, dsdxdy, dtdxdy, clip_to_source, float(alpha), mode);
        return;
    }
    Placed p;
    if (!Place(dest, src, dstx, dsty, dstw, dsth, srcx, srcy, srcw, srch, clip_to_source, &p))
        return;
    RAS_DeltaWalkAlpha(dest, src, p.dstx, p.dsty, p.dstw, p.dsth, p.limits,
                       {p.s0, p.t0, dsdx, dtdx, dsdy, dtdy, dsdxdy, dtdxdy}, alpha, dadx, dady,
                       dadxdy, mode);
}
