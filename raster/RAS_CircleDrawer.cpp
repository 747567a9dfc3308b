/*
 * Rasterises circles: RAS_DrawCircleShape rounds the centre, gets a plot functor for the colour,
 * mode and weight from the dispatch helpers, and wraps it in a Plotter holding the bitmap's bits,
 * row span, box and clip flag. It then hands the Plotter to the aliased or the anti-aliased walk.
 * Each walk visits one octant and mirrors it, emitting single pixels for outlines and row or
 * column spans for filled discs. RAS_CircleMayTouch is the cheap range and rejection check callers
 * run first.
 */
#include "raster/RAS_CircleDrawer.h"

#include "raster/RAS_DrawOps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Span and pixel plotters over one plot functor; W is empty for aliased
// plots and the weight for anti-aliased ones. With test set, anything outside
// the box is skipped and spans are shortened to it.
template <class Plot> struct Plotter {
    // Pixels are addressed as bits + y x span + x in stored coordinates; span counts pixels, not
    // bytes, since it is added to a RAS_pixel pointer.
    RAS_pixel* bits;
    intptr_t span;
    RAS_CircleBox box;
    bool test;
    Plot plot;

    template <class... W> void Pixel(int x, int y, W... w) const {
        if (test && (x < box.left || x >= box.right || y < box.top || y >= box.bottom)) return;
        plot(bits + y * span + x, w...);
    }
    // Pixels from..to (inclusive) of the row (horizontal) or column at fixed.
    template <class... W> void Span(bool horizontal, int fixed, int from, int to, W... w) const {
        // A span whose fixed row or column lies outside the box is dropped whole, and from and to
        // are trimmed to the box; a span trimmed to nothing has from > to, so the loop plots
        // nothing.
        if (test) {
            const int fixedLo = horizontal ? box.top : box.left,
                      fixedHi = horizontal ? box.bottom : box.right;
            if (fixed < fixedLo || fixed >= fixedHi) return;
            from = std::max(from, horizontal ? box.left : box.top);
            to = std::min(to, (horizontal ? box.right : box.bottom) - 1);
        }
        RAS_pixel* first = horizontal ? bits + fixed * span : bits + fixed;
        const intptr_t step = horizontal ? 1 : span;
        for (int i = from; i <= to; ++i) plot(first + i * step, w...);
    }
    template <class... W> void HSpan(int y, int x1, int x2, W... w) const {
        Span(true, y, x1, x2, w...);
    }
    template <class... W> void VSpan(int x, int y1, int y2, W... w) const {
        Span(false, x, y1, y2, w...);
    }
};

// Midpoint walk from the top pixel toward the diagonal: x grows by one each step and y drops by
// one when d is non-negative. For r = 3, d starts at -3; x = 1 keeps ny = 3 and d becomes 0; x = 2
// gives ny = 2 and d = -1; x = 3 stops because y (2) is no longer above x. The outline is (±1,
// ±3), (±3, ±1), (±2, ±2) and the four axis pixels.
template <class P> void AliasedCircle(const P& pl, bool filled, int cx, int cy, int r) {
    // The centre column is split at the centre pixel and the centre row is drawn whole, so that
    // pixel is combined once.
    if (filled) {
        pl.VSpan(cx, cy - r, cy - 1);
        pl.VSpan(cx, cy + 1, cy + r);
        pl.HSpan(cy, cx - r, cx + r);
    } else {
        pl.Pixel(cx, cy - r);
        pl.Pixel(cx + r, cy);
        pl.Pixel(cx, cy + r);
        pl.Pixel(cx - r, cy);
    }
    int y = r, d = -r;
    for (int x = 1; y > x; ++x) {
        const int ny = d >= 0 ? y - 1 : y;
        if (filled) {
            // Columns cx ± x stop one short of rows cy ∓ x, and the rows below start at cx ± x, so
            // the diagonal pixel belongs to the rows and no pixel is combined twice.
            for (int sx : {cx - x, cx + x}) {
                pl.VSpan(sx, cy - ny, cy - x - 1);
                pl.VSpan(sx, cy + x + 1, cy + ny);
            }
            for (int sy : {cy - x, cy + x}) {
                pl.HSpan(sy, cx - ny, cx - x);
                pl.HSpan(sy, cx + x, cx + ny);
            }
        } else {
            for (int sx : {-1, 1}) {
                for (int sy : {-1, 1}) {
                    pl.Pixel(cx + sx * x, cy + sy * ny);
                    // On the diagonal (x equal to ny) the mirrored pixel is the same pixel, so it
                    // is plotted once.
                    if (x != ny) pl.Pixel(cx + sx * ny, cy + sy * x);
                }
            }
        }
        // Uses this step's old y; y takes ny only afterwards.
        d += d < 0 ? 2 * x + 1 : 2 * (x - y) + 1;
        y = ny;
    }
}

// For each column offset i, the height c = sqrt(r² - i²) splits into a whole part g and a fraction
// h scaled by ia; the pixel just outside, at g + 1, gets weight h and, in outlines, the pixel at g
// gets ia - h. The axis pixels use the fraction of r the same way: r = 5.25 at ia 256 gives 64 at
// distance 6 and 192 at distance 5.
template <class P>
void AntiAliasedCircle(const P& pl, int ia, bool filled, int cx, int cy, double r) {
    const int n = static_cast<int>(r);
    const int w0 = static_cast<int>((r - std::floor(r)) * ia);
    pl.Pixel(cx, cy - n - 1, w0);
    pl.Pixel(cx, cy + n + 1, w0);
    pl.Pixel(cx - n - 1, cy, w0);
    pl.Pixel(cx + n + 1, cy, w0);
    if (filled) {
        pl.VSpan(cx, cy - n, cy - 1, ia);
        pl.VSpan(cx, cy + 1, cy + n, ia);
        pl.HSpan(cy, cx - n, cx + n, ia);
    } else {
        pl.Pixel(cx, cy - n, ia - w0);
        pl.Pixel(cx, cy + n, ia - w0);
        pl.Pixel(cx - n, cy, ia - w0);
        pl.Pixel(cx + n, cy, ia - w0);
    }
    for (int i = 1;; ++i) {
        // Beyond the radius there is nothing left to draw (and no root).
        const double squared = r * r - static_cast<double>(i) * i;
        if (squared < 0.0) break;
        const double c = std::sqrt(squared);
        // k, the rounded height, ends the octant once it falls below i and marks the column where
        // mirrored pixels would repeat (k equal to i). For r = 5, i = 3: c = 4, so k = g = 4 and h
        // = 0; at i = 4, c = 3 rounds below 4 and the walk stops.
        const int k = static_cast<int>(c + 0.5);
        if (k < i) break;
        const int g = static_cast<int>(c);
        const int h = static_cast<int>((c - std::floor(c)) * ia);
        for (int sx : {-1, 1}) {
            for (int sy : {-1, 1}) {
                pl.Pixel(cx + sx * i, cy + sy * (g + 1), h);
                if (k != i) pl.Pixel(cx + sx * (g + 1), cy + sy * i, h);
            }
        }
        if (filled) {
            for (int sx : {cx - i, cx + i}) {
                pl.VSpan(sx, cy - g, cy - i - 1, ia);
                pl.VSpan(sx, cy + i + 1, cy + g, ia);
            }
            for (int sy : {cy - i, cy + i}) {
                pl.HSpan(sy, cx - g, cx - i, ia);
                pl.HSpan(sy, cx + i, cx + g, ia);
            }
        } else {
            for (int s : {-1, 1}) {
                pl.Pixel(cx + s * g, cy - i, ia - h);
                pl.Pixel(cx + s * i, cy + g, ia - h);
                if (k != i) {
                    pl.Pixel(cx + s * i, cy - g, ia - h);
                    pl.Pixel(cx + s * g, cy + i, ia - h);
                }
            }
        }
    }
}

} // namespace

void RAS_DrawCircleShape(RAS_IBitmap* dest, const RAS_CircleBox& box, bool clipTest,
                         RAS_pixel colour, int ia, int mode, bool antialias, bool filled, double cx,
                         double cy, double r) {
    RAS_pixel* bits = dest->getBits();
    if (!bits || ia <= 0) return;
    const intptr_t span = dest->getRowSpan();
    // Rounded by adding 0.5 and truncating; the aliased radius below is rounded the same way.
    const int x0 = static_cast<int>(cx + 0.5), y0 = static_cast<int>(cy + 0.5);
    auto plotter = [&](const auto& plot) {
        return Plotter<std::decay_t<decltype(plot)>>{bits, span, box, clipTest, plot};
    };
    // The weighted plot takes its weight per pixel, so ia goes to the walk; RAS_DispatchPlot binds
    // ia into the aliased plot instead.
    if (antialias) {
        RAS_DispatchWeighted(colour, mode, [&](const auto& plot) {
            AntiAliasedCircle(plotter(plot), ia, filled, x0, y0, r);
        });
    } else {
        const int radius = static_cast<int>(r + 0.5);
        RAS_DispatchPlot(colour, ia, mode, [&](const auto& plot) {
            AliasedCircle(plotter(plot), filled, x0, y0, radius);
        });
    }
}

bool RAS_CircleMayTouch(int width, int height, float cx, float cy, float r) {
    // !(r >= 0) also rejects a NaN radius. The limits keep the int conversions below in range and
    // keep x + n within int, since |x| is at most 2^30 and n at most 2^24.
    if (!std::isfinite(cx) || !std::isfinite(cy) || !(r >= 0.0f) || r > 16777216.0f) return false;
    if (std::fabs(cx) > 1073741824.0f || std::fabs(cy) > 1073741824.0f) return false;
    const int x = static_cast<int>(cx), y = static_cast<int>(cy), n = static_cast<int>(r);
    // Example with width 100 and r = 3: cx = 105 passes because 102 < 102 is false, while cx = 106
    // is rejected.
    return !(x + n < -2 || y + n < -2 || width + 2 < x - n || height + 2 < y - n);
}
