#include "raster/RAS_Line.h"

#include "raster/RAS_DrawOps.h"
#include "raster/RAS_LineClip.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

// Truncation toward zero. In 64 bits: a rectangle's translated end points and
// size may pass the int range. Every point it writes lies between the end
// points or on a border, so it fits an int again once translated back.
bool ClipInt64(int64_t* x1, int64_t* y1, int64_t* x2, int64_t* y2, int64_t width, int64_t height) {
    return RAS_ClipCohenSutherland(
        x1, y1, x2, y2, width, height,
        [](int64_t base, double num, int64_t b1, int64_t b2, double den) {
            return base + static_cast<int64_t>(num * (static_cast<double>(b2) - b1) / den);
        });
}

} // namespace

bool RAS_ClipLine(int* x1, int* y1, int* x2, int* y2, int width, int height) {
    return RAS_ClipLine(x1, y1, x2, y2, 0, 0, width, height);
}

bool RAS_ClipLine(int* x1, int* y1, int* x2, int* y2, int left, int top, int right, int bottom) {
    int64_t p[4] = {*x1, *y1, *x2, *y2};
    const bool inside =
        RAS_ClipTranslated(&p[0], &p[1], &p[2], &p[3], left, top, right, bottom, ClipInt64);
    *x1 = static_cast<int>(p[0]);
    *y1 = static_cast<int>(p[1]);
    *x2 = static_cast<int>(p[2]);
    *y2 = static_cast<int>(p[3]);
    return inside;
}

namespace {

// Pixel walk in stored coordinates: address of (x, y) in the clipped area.
struct Surface {
    RAS_pixel* bits;
    int span;
    RAS_pixel* At(int x, int y) const { return bits + static_cast<intptr_t>(y) * span + x; }
};

// count pixels from p, step pixels apart (1 along a row, the span down a column).
template <class Plot> void SpanWalk(RAS_pixel* p, int count, intptr_t step, const Plot& plot) {
    for (int i = 0; i < count; ++i, p += step) plot(p);
}

// Exact diagonal of n + 1 pixels from (x, y), stepping (sx, sy).
template <class Plot>
void DiagonalWalk(const Surface& s, int x, int y, int sx, int sy, int n, const Plot& plot) {
    RAS_pixel* p = s.At(x, y);
    const intptr_t step = static_cast<intptr_t>(sy) * s.span + sx;
    for (int i = 0; i <= n; ++i, p += step) plot(p);
}

// Anti-aliased diagonal: diag on the diagonal, side on the pixel one step
// along x and the one one row along y between each pixel and the next.
template <class Diag, class Side>
void DiagonalAAWalk(const Surface& s, int x, int y, int sx, int sy, int n, const Diag& diag,
                    const Side& side) {
    RAS_pixel* p = s.At(x, y);
    const intptr_t down = static_cast<intptr_t>(sy) * s.span;
    for (int i = 0; i < n; ++i, p += down + sx) {
        diag(p);
        side(p + sx);
        side(p + down);
    }
    diag(p);
}

// Line of a major axis d > 0 steps long with a minor slope below 1: cursor a
// walks from the start forward, cursor b from the end backward, mirrored.
// majorStep and minorStep are pixel offsets of one step along each axis
// (minorStep already signed toward the end point).
struct TwoEnded {
    RAS_pixel* a;
    RAS_pixel* b;
    intptr_t majorStep, minorStep;
    int d;
    int slope; // 16.16 fraction of minor per major step
};

// Advances the accumulator by the slope; at threshold both cursors first
// move one pixel along the minor axis (mirrored); then both along the major.
void Step(TwoEnded& w, int& acc, int threshold) {
    acc += w.slope;
    if (acc >= threshold) {
        w.a += w.minorStep;
        w.b -= w.minorStep;
        acc -= 0x10000;
    }
    w.a += w.majorStep;
    w.b -= w.majorStep;
}

// Aliased: the minor axis steps when the accumulator passes half a pixel.
template <class Plot> void TwoEndedWalk(TwoEnded w, const Plot& plot) {
    int acc = 0;
    for (int i = 0; i < (w.d + 1) / 2; ++i) {
        plot(w.a);
        plot(w.b);
        Step(w, acc, 0x8000);
    }
    if (w.d % 2 == 0) plot(w.a);
}

// Anti-aliased: the pixel beside the ideal line and its neighbour one step
// further along the minor axis share the weight by the accumulator's fraction.
template <class Plot> void TwoEndedAAWalk(TwoEnded w, int ia, const Plot& plot) {
    auto pair = [&](RAS_pixel* p, intptr_t toward, int acc) {
        const int f = acc >> 8;
        if (ia == 256) {
            plot(p, 255 - f);
            plot(p + toward, f);
        } else {
            plot(p, ((255 - f) * ia) >> 8);
            plot(p + toward, (f * ia) >> 8);
        }
    };
    plot(w.a, ia);
    plot(w.b, ia);
    w.a += w.majorStep;
    w.b -= w.majorStep;
    int acc = w.slope;
    for (int i = 1; i < (w.d + 1) / 2; ++i) {
        pair(w.a, w.minorStep, acc);
        pair(w.b, -w.minorStep, acc);
        Step(w, acc, 0x10000);
    }
    if (w.d % 2 == 0) pair(w.a, w.minorStep, acc);
}

// Copy-mode shortcuts of horizontal and vertical lines at the exact alphas
// 0.5, 0.25 and 0.75 (1.0 is the colour write of RAS_DispatchPlot).
template <class F> bool DispatchStraight(RAS_pixel colour, float alpha, int ia, int mode, F&& f) {
    if ((mode & 0xff) == RAS_MODE_COPY) {
        if (alpha == 0.5f) return f(RAS_PlotHalf{colour}), true;
        if (alpha == 0.25f) return f(RAS_PlotQuarter{colour}), true;
        if (alpha == 0.75f) return f(RAS_PlotThreeQuarter{colour}), true;
    }
    return RAS_DispatchPlot(colour, ia, mode, f);
}

void DrawGeneral(const Surface& s, int x1, int y1, int x2, int y2, RAS_pixel colour, int ia,
                 int mode, bool antialias) {
    int dx = x2 - x1, dy = y2 - y1;
    const bool xMajor = std::abs(dx) > std::abs(dy);
    // Start from the end with the smaller major coordinate.
    if ((xMajor ? dx : dy) < 0) {
        std::swap(x1, x2);
        std::swap(y1, y2);
        dx = -dx;
        dy = -dy;
    }
    TwoEnded w;
    w.a = s.At(x1, y1);
    w.b = s.At(x2, y2);
    w.d = xMajor ? dx : dy;
    const int minor = xMajor ? dy : dx;
    w.slope = static_cast<int>(static_cast<double>(std::abs(minor)) / w.d * 65536.0);
    const intptr_t along = xMajor ? 1 : s.span, across = xMajor ? s.span : 1;
    w.majorStep = along;
    w.minorStep = minor < 0 ? -across : across;
    if (antialias) {
        RAS_DispatchWeighted(colour, mode, [&](const auto& plot) { TwoEndedAAWalk(w, ia, plot); });
    } else {
        RAS_DispatchPlot(colour, ia, mode, [&](const auto& plot) { TwoEndedWalk(w, plot); });
    }
}

} // namespace

void RAS_Line(RAS_IBitmap* dest, int x1, int y1, int x2, int y2, RAS_pixel colour, float alpha,
              int mode, bool antialias) {
    if (!dest) return;
    RAS_ExtLine request = {static_cast<float>(x1),
                           static_cast<float>(y1),
                           static_cast<float>(x2),
                           static_cast<float>(y2),
                           colour,
                           alpha,
                           mode,
                           antialias};
    if (RAS_TryHook(dest, RAS_EXT_LINE, &request)) return;
    const Surface s = {dest->getBits(), dest->getRowSpan()};
    const int width = dest->getWidth(), height = dest->getHeight();
    if (!s.bits) return;
    if (dest->isFlipped()) {
        y1 = RAS_FlipY(height, y1);
        y2 = RAS_FlipY(height, y2);
    }
    if (!RAS_ClipLine(&x1, &y1, &x2, &y2, width, height)) return;
    const int ia = RAS_AlphaToWeight(alpha);
    if (ia == 0) return;

    if (y1 == y2) {
        const int left = std::min(x1, x2), count = std::abs(x2 - x1) + 1;
        DispatchStraight(colour, alpha, ia, mode,
                         [&](const auto& plot) { SpanWalk(s.At(left, y1), count, 1, plot); });
        return;
    }
    if (x1 == x2) {
        const int top = std::min(y1, y2), count = std::abs(y2 - y1) + 1;
        DispatchStraight(colour, alpha, ia, mode,
                         [&](const auto& plot) { SpanWalk(s.At(x1, top), count, s.span, plot); });
        return;
    }
    const int n = std::abs(x2 - x1);
    if (n == std::abs(y2 - y1)) {
        const int sx = x2 > x1 ? 1 : -1, sy = y2 > y1 ? 1 : -1;
        if (!antialias) {
            RAS_DispatchPlot(colour, ia, mode,
                             [&](const auto& plot) { DiagonalWalk(s, x1, y1, sx, sy, n, plot); });
        } else if ((mode & 0xff) == RAS_MODE_COPY && alpha == 1.0f) {
            DiagonalAAWalk(s, x1, y1, sx, sy, n, RAS_PlotThreeQuarter{colour},
                           RAS_PlotQuarter{colour});
        } else {
            RAS_DispatchWeighted(colour, mode, [&](const auto& plot) {
                const int diag = ia * 3 / 4, side = ia / 4;
                DiagonalAAWalk(
                    s, x1, y1, sx, sy, n, [&](RAS_pixel* p) { plot(p, diag); },
                    [&](RAS_pixel* p) { plot(p, side); });
            });
        }
        return;
    }
    DrawGeneral(s, x1, y1, x2, y2, colour, ia, mode, antialias);
}
