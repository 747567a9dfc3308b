/*
 * Turns a rotated, possibly mirrored blit into a start source point and per-column and per-row
 * source steps, which RAS_DeltaWalk then samples and combines. Mirroring is normalised first so
 * the walk always covers a positive-sized destination rectangle.
 */
#include "raster/RAS_RotatedBlit.h"

#include "raster/RAS_DeltaWalk.h"

#include <cmath>
#include <cstdint>

void RAS_RotatedBlit(RAS_IBitmap* dest, RAS_IBitmap* src, int dstx, int dsty, int dstw, int dsth,
                     float srcx, float srcy, float srcw, float srch, float angle,
                     bool clip_to_source, float alpha, int mode, float centre_dx, float centre_dy) {
    if (!dest || !src || dstw == 0 || dsth == 0) return;
    // Written as !(>= 0) so that NaN sizes are rejected along with negative ones.
    if (!(srcw >= 0.0f) || !(srch >= 0.0f)) return;
    const RAS_SourceLimits limits =
        RAS_SourceLimitsFor(src, clip_to_source, srcx, srcy, srcw, srch);

    // Mirroring: the walk starts at the far edge with a negative source size.
    int64_t x = dstx, y = dsty, w = dstw, h = dsth;
    double sx = srcx, sy = srcy, sw = srcw, sh = srch;
    // For example, dstx = 50 with dstw = -10 becomes x = 40 and w = 10, with the source starting
    // at srcx + srcw and a negative width, so it is walked backwards.
    if (w < 0) x += w, w = -w, sx += sw, sw = -sw;
    if (h < 0) y += h, h = -h, sy += sh, sh = -sh;
    // x + w can fall below INT32_MIN, and the negated size can exceed INT32_MAX, so both are
    // rejected before narrowing to int.
    if (x < INT32_MIN || y < INT32_MIN || w > INT32_MAX || h > INT32_MAX) return;

    const double c = std::cos(double(angle)), s = std::sin(double(angle));
    const double dw = double(w), dh = double(h);
    const double dsdx = c * sw / dw, dtdx = -s * sh / dh, dsdy = s * sw / dw, dtdy = c * sh / dh;
    // Chosen so that s at the destination centre, s0 + (dw·dsdx + dh·dsdy) / 2, equals sx + sw/2 +
    // centre_dx; t0 does the same for t.
    const double s0 = sx - ((dw * dsdx + dh * dsdy - sw) * 0.5 - centre_dx);
    const double t0 = sy - ((dh * dtdy + dw * dtdx - sh) * 0.5 - centre_dy);
    RAS_DeltaWalk(dest, src, int(x), int(y), int(w), int(h), limits,
                  {s0, t0, dsdx, dtdx, dsdy, dtdy, 0.0, 0.0}, alpha, mode);
}
