#pragma once
// Source sampling of the resampling blits at 16.16 fixed-point coordinates
// inside a window of a source bitmap.
//
// The window is R columns by S rows starting at `origin`, rows `rowStep`
// pixels apart (negative for bottom-up bitmaps). A coordinate s is column
// s >> 16 with fraction s & 0xffff. Nothing outside 0..R-1 x 0..S-1 is ever
// read: a sample there, negative coordinates included, is reported outside.
// [any thread] No allocation.
#include "raster/RAS_Pixel.h"

#include <cstdint>

struct RAS_SampleWindow {
    const RAS_pixel* origin;
    intptr_t rowStep; // pixels
    int R, S;

    const RAS_pixel* row(int64_t y) const { return origin + intptr_t(y) * rowStep; }
};

// The pixel holding (s, t); false when outside.
inline bool RAS_SampleNearest(const RAS_SampleWindow& w, int64_t s, int64_t t, RAS_pixel* out) {
    if (s < 0 || t < 0) return false;
    const int64_t x = s >> 16, y = t >> 16;
    if (x >= w.R || y >= w.S) return false;
    *out = w.row(y)[x];
    return true;
}

// Bilinear mix of the pixel holding (s, t), the one to its right and the two
// below, with weights (65536 - fx)(65536 - fy) and so on taken in 16 bits;
// in the last column or row only the pixels that exist are mixed. False when
// outside.
inline bool RAS_SampleBilinear(const RAS_SampleWindow& w, int64_t s, int64_t t, RAS_pixel* out) {
    if (s < 0 || t < 0) return false;
    const int64_t x = s >> 16, y = t >> 16;
    if (x >= w.R || y >= w.S) return false;
    const uint32_t fx = uint32_t(s & 0xffff), fy = uint32_t(t & 0xffff);
    const RAS_pixel* p = w.row(y) + x;
    const bool right = x < w.R - 1, below = y < w.S - 1;
    if (right && below) {
        const RAS_pixel* q = p + w.rowStep;
        const uint32_t w11 = (fx * fy) >> 16;
        const uint32_t w10 = fx - w11, w01 = fy - w11, w00 = 65536 - fx - fy + w11;
        RAS_pixel v = 0;
        for (int shift = 0; shift < 32; shift += 8)
            v |= RAS_pixel((((p[0] >> shift) & 0xff) * w00 + ((p[1] >> shift) & 0xff) * w10 +
                            ((q[0] >> shift) & 0xff) * w01 + ((q[1] >> shift) & 0xff) * w11) >>
                           16)
                 << shift;
        *out = v;
        return true;
    }
    if (right || below) {
        // Two pixels along the one direction that has a neighbour.
        const RAS_pixel a = p[0], b = right ? p[1] : p[w.rowStep];
        const uint32_t f = right ? fx : fy;
        RAS_pixel v = 0;
        for (int shift = 0; shift < 32; shift += 8)
            v |= RAS_pixel((((a >> shift) & 0xff) * (65536 - f) + ((b >> shift) & 0xff) * f) >> 16)
                 << shift;
        *out = v;
        return true;
    }
    *out = p[0];
    return true;
}

// [any thread] n bilinear samples along a row: out[i] = the sample at
// (s + i x step, t). Every sample must lie in the window (the caller has
// fitted the walk). The vector form is bit-identical to the reference.
void RAS_SampleBilinearRow(const RAS_SampleWindow& w, int64_t s, int64_t step, int64_t t, int n,
                           RAS_pixel* out);
void RAS_SampleBilinearRowRef(const RAS_SampleWindow& w, int64_t s, int64_t step, int64_t t, int n,
                              RAS_pixel* out);
