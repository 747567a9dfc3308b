/*
 * Draws circle arcs and rounded-rectangle outlines on a bitmap. RAS_Arc mirrors the angles for
 * flipped bitmaps and hands spans of a full turn to RAS_Circle. It shifts any other span into one
 * positive range and walks it a quarter turn at a time, drawing each piece as the outline clipped
 * to the box of its end points. RAS_RoundRect builds its outline from four RAS_Line edges and four
 * quarter-turn RAS_Arc calls, or uses RAS_DrawRect for small radii.
 */
#include "raster/RAS_Arc.h"

#include "raster/RAS_Circle.h"
#include "raster/RAS_CircleDrawer.h"
#include "raster/RAS_Line.h"
#include "raster/RAS_Pixel.h"
#include "raster/RAS_Rect.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kQuarter = kPi / 2.0;
// A range starting anywhere in -4 pi .. 2 pi crosses at most five quarters;
// the cap only guards the loop against rounding.
constexpr int kMaxPieces = 6;

} // namespace

void RAS_Arc(RAS_IBitmap* dest, float cx, float cy, float r, float a1, float a2, RAS_pixel colour,
             float alpha, int mode, bool antialias) {
    if (!dest || !dest->getBits() || !std::isfinite(a1) || !std::isfinite(a2)) return;
    const int width = dest->getWidth(), height = dest->getHeight();
    if (!RAS_CircleMayTouch(width, height, cx, cy, r)) return;
    double y = cy, first = a1, second = a2;
    // A flipped bitmap counts rows from the other end, so the centre row is mirrored. Each angle a
    // becomes pi - a, which negates the cosine and mirrors the arc top to bottom.
    if (dest->isFlipped()) {
        y = height - 1.0 - cy;
        first = kPi - first;
        second = kPi - second;
    }
    double lo = std::min(first, second), hi = std::max(first, second);
    if (hi - lo >= kTwoPi) {
        RAS_Circle(dest, cx, cy, r, colour, alpha, mode, antialias);
        return;
    }
    // Moves the range by whole turns without changing its span; e.g. 7 .. 8 becomes about 0.717 ..
    // 1.717. Afterwards lo always lies above -2 pi, so from below is positive.
    if (hi >= kTwoPi) {
        const double wrapped = std::fmod(hi, kTwoPi);
        lo -= hi - wrapped;
        hi = wrapped;
    } else if (lo <= -kTwoPi) {
        const double wrapped = std::fmod(lo, kTwoPi);
        hi -= lo - wrapped;
        lo = wrapped;
    }
    const int ia = RAS_AlphaToWeight(alpha);
    if (ia == 0) return;
    // Adding a turn makes from positive, so std::fmod below measures how far it lies past the
    // quarter boundary beneath it.
    const double from = lo + kTwoPi, to = hi + kTwoPi;
    // Equal angles draw nothing.
    if (!(to > from)) return;
    auto pointAt = [&](double a, int* px, int* py) {
        *px = static_cast<int>(std::sin(a) * r + cx + 0.5);
        *py = static_cast<int>(y - std::cos(a) * r + 0.5);
    };
    // Far side of a piece's box: one pixel of margin for the anti-aliased
    // rim, none when the piece ends on the centre's own column or row.
    auto farEdge = [](int m, double centre, int size) {
        return std::min(size, m == centre ? m + 1 : m + 2);
    };
    int x0, y0;
    pointAt(from, &x0, &y0);
    // q is the quarter boundary at or below from; e.g. from = 1.0 gives q = 0, so the first piece
    // ends at pi/2 (about 1.571).
    double q = from - std::fmod(from, kQuarter);
    for (int piece = 0; piece < kMaxPieces; ++piece) {
        const double b = std::min(to, q + kQuarter);
        int x1, y1;
        pointAt(b, &x1, &y1);
        // Near edges are clamped to 0 and far edges to the bitmap size, so a piece reaching past
        // the bitmap is cut to it.
        const RAS_CircleBox box = {std::max(0, std::min(x0, x1)), std::max(0, std::min(y0, y1)),
                                   farEdge(std::max(x0, x1), cx, width),
                                   farEdge(std::max(y0, y1), y, height)};
        RAS_DrawCircleShape(dest, box, true, colour, ia, mode, antialias, false, cx, y, r);
        if (b >= to) break;
        q = b;
        x0 = x1;
        y0 = y1;
    }
}

void RAS_RoundRect(RAS_IBitmap* dest, float x, float y, float w, float h, int radius,
                   RAS_pixel colour, float alpha, int mode, bool antialias) {
    if (!dest) return;
    for (float v : {x, y, w, h}) {
        if (!(std::fabs(v) <= 1073741824.0f))
            return; // NaN too: the truncations below must be defined
    }
    // The corner radius is in whole pixels; e.g. radius 10 with w 12 and h 30 gives r = 6.
    const double r = std::floor(std::min({static_cast<double>(radius), w / 2.0, h / 2.0}));
    if (radius < 1 || r < 2) {
        RAS_DrawRect(dest, static_cast<int>(x), static_cast<int>(y), static_cast<int>(w),
                     static_cast<int>(h), colour, alpha, mode);
        return;
    }
    auto t = [](double v) { return static_cast<int>(v); };
    const double right = static_cast<double>(x) + w, bottom = static_cast<double>(y) + h;
    RAS_Line(dest, t(x + r), t(y), t(right - r), t(y), colour, alpha, mode, antialias);
    RAS_Line(dest, t(x + r - 1), t(bottom), t(right - r), t(bottom), colour, alpha, mode,
             antialias);
    RAS_Line(dest, t(right), t(y + r), t(right), t(bottom - r), colour, alpha, mode, antialias);
    RAS_Line(dest, t(x), t(y + r - 1), t(x), t(bottom - r), colour, alpha, mode, antialias);
    const float rf = static_cast<float>(r);
    const float left = static_cast<float>(x + r), top = static_cast<float>(y + r);
    const float farX = static_cast<float>(right - r), farY = static_cast<float>(bottom - r);
    // Clockwise from the top, -pi/2 .. 0 is the top-left corner, 0 .. pi/2 the top-right, pi/2 ..
    // pi the bottom-right and pi .. 3 pi/2 the bottom-left. Each corner is centred r in from its
    // two sides.
    RAS_Arc(dest, left, top, rf, static_cast<float>(-kQuarter), 0.0f, colour, alpha, mode,
            antialias);
    RAS_Arc(dest, farX, top, rf, 0.0f, static_cast<float>(kQuarter), colour, alpha, mode,
            antialias);
    RAS_Arc(dest, farX, farY, rf, static_cast<float>(kQuarter), static_cast<float>(kPi), colour,
            alpha, mode, antialias);
    RAS_Arc(dest, left, farY, rf, static_cast<float>(kPi), static_cast<float>(3.0 * kQuarter),
            colour, alpha, mode, antialias);
}
