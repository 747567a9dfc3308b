/*
 * Draws quadratic and cubic Bezier curves as chains of RAS_FLine segments, and fills the area
 * between a cubic and a base line. Each curve is first oriented so its clipping axis grows. Its
 * parameter range is then cut where that axis leaves the bitmap: exactly for the quadratic, and by
 * bisection in CubicCurve::Solve for the cubic. SegmentCount turns the control-polygon length and
 * the remaining span into a step count. Cubic fills reuse SetUpCubic and pass each step to
 * StripFiller, which fills the columns or rows between steps with convex polygons.
 */
#include "raster/RAS_Bezier.h"

#include "raster/RAS_FLine.h"
#include "raster/RAS_Hooks.h"
#include "raster/RAS_Line.h"
#include "raster/RAS_Polygon.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace {

constexpr int kMaxSegments = 65536;
constexpr double kCoordinateLimit = 1073741824.0; // 2^30

// E.g. length 100 over the whole span with tolerance 0.5 gives 200 segments. A NaN or a result
// below one gives 1, and anything over 65536 is cut to 65536.
int SegmentCount(double length, double span, float tolerance) {
    const double n = length * span / (tolerance > 0 ? tolerance : 1.0);
    if (!(n >= 1.0)) return 1;
    return n > kMaxSegments ? kMaxSegments : static_cast<int>(n);
}

bool Finite(std::initializer_list<float> values) {
    for (float v : values) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}

// Truncation of a coordinate limited to +-2^30.
int Truncated(double v) {
    // Clamping first keeps the conversion to int defined for huge or far-off values.
    return static_cast<int>(std::max(-kCoordinateLimit, std::min(kCoordinateLimit, v)));
}

// Quadratic in one axis: the parameter at which it reaches target, for an
// axis that starts below and ends above it.
double QuadraticParameter(double x0, double xc, double x1, double target) {
    if (x0 >= target) return 0.0;
    if (x1 <= target) return 1.0;
    // The curve is x0 + 2 b t + a t^2, so the root of a t^2 + 2 b t + (x0 - target) = 0 with the
    // plus sign is taken. When a is 0 the curve is linear in t; e.g. x0 = -10, xc = 0, x1 = 10 and
    // target 0 give t = 0.5.
    const double a = x0 - 2.0 * xc + x1, b = xc - x0;
    const double t = a == 0.0 ? (target - x0) / (x1 - x0)
                              : (std::sqrt(std::max(0.0, b * b - (x0 - target) * a)) - b) / a;
    return std::max(0.0, std::min(1.0, t));
}

double Quadratic(double p0, double pc, double p1, double t) {
    return (1 - t) * (1 - t) * p0 + 2 * t * (1 - t) * pc + t * t * p1;
}

// p(t) = a t^3 + b t^2 + c t + d of one axis.
struct Cubic {
    double a, b, c, d;
    // These are the power-basis coefficients of the cubic Bezier, so At needs only three
    // multiplies by Horner's rule.
    Cubic(double p0, double p1, double p2, double p3) : a(0), b(0), c(3.0 * (p1 - p0)), d(p0) {
        b = 3.0 * (p2 - p1) - c;
        a = p3 - p0 - c - b;
    }
    double At(double t) const { return ((a * t + b) * t + c) * t + d; }
};

// Cubic in the clipping axis u with its other axis v, oriented so that u
// grows, clipped to u 0 .. limit, with its segment count.
struct CubicCurve {
    Cubic u, v;
    double t0 = 0.0, t1 = 1.0;
    double u0, v0, u1, v1; // clipped end points
    int n = 1;

    CubicCurve(const double pu[4], const double pv[4])
        : u(pu[0], pu[1], pu[2], pu[3]), v(pv[0], pv[1], pv[2], pv[3]), u0(pu[0]), v0(pv[0]),
          u1(pu[3]), v1(pv[3]) {}

    // Parameter and v where u reaches target: 8 halvings of 0..1 around it
    // (an exact hit brackets t .. t + 1/256), v interpolated in the bracket.
    void Solve(double target, double* t, double* vAt) const {
        // Bisection assumes u rises around target. Eight halvings leave a bracket 1/256 wide, and
        // t and v are interpolated linearly inside it.
        double lo = 0.0, hi = 1.0;
        for (int i = 0; i < 8; ++i) {
            const double mid = (lo + hi) / 2.0, um = u.At(mid);
            if (um == target) {
                lo = mid;
                hi = std::min(1.0, mid + 1.0 / 256.0);
                break;
            }
            (um < target ? lo : hi) = mid;
        }
        const double ul = u.At(lo), uh = u.At(hi);
        // A flat bracket gives f = 0, which takes its low end.
        const double f = uh != ul ? std::max(0.0, std::min(1.0, (target - ul) / (uh - ul))) : 0.0;
        *t = lo + f * (hi - lo);
        *vAt = v.At(lo) + f * (v.At(hi) - v.At(lo));
    }

    // Step k of n between the clipped ends, as (u, v).
    std::pair<double, double> Step(int k) const {
        // Steps are even in the parameter, not in arc length.
        const double t = t0 + k * (t1 - t0) / n;
        return {u.At(t), v.At(t)};
    }
};

// Sets up the cubic through four (u, v) points; false when nothing is left.
bool SetUpCubic(double pu[4], double pv[4], int limit, float tolerance, CubicCurve* out) {
    // Reverses the caller's arrays in place so that u grows from point 0 to point 3.
    if (pu[0] > pu[3]) {
        std::reverse(pu, pu + 4);
        std::reverse(pv, pv + 4);
    }
    CubicCurve c(pu, pv);
    if (pu[0] < 0) {
        c.Solve(0.0, &c.t0, &c.v0);
        c.u0 = 0.0;
    }
    if (pu[3] > limit) {
        c.Solve(limit, &c.t1, &c.v1);
        c.u1 = limit;
    }
    // A curve lying wholly left of 0 or right of limit clips to u0 > u1. E.g. when every u is
    // below 0, u0 is set to 0 while u1 stays negative.
    if (c.u0 > c.u1) return false;
    double length = 0.0;
    // The length is taken from the unclipped control polygon; SegmentCount scales it by the kept
    // parameter span.
    for (int i = 0; i < 3; ++i) length += std::hypot(pu[i + 1] - pu[i], pv[i + 1] - pv[i]);
    c.n = SegmentCount(length, c.t1 - c.t0, tolerance);
    *out = c;
    return true;
}

void Segment(RAS_IBitmap* dest, double x1, double y1, double x2, double y2, RAS_pixel colour,
             float alpha, int mode, bool antialias) {
    RAS_FLine(dest, static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
              static_cast<float>(y2), colour, alpha, mode, antialias);
}

// Strips of a cubic fill in (u, v): u the strip axis, v toward the base.
struct StripFiller {
    RAS_IBitmap* dest;
    bool swap; // u is y (the fill against a column)
    int base;
    RAS_pixel colour;
    float alpha;
    int mode;
    int start; // first u of the next strip
    int startV;

    // Points come as (u, v) and are exchanged into (x, y) when swap is set; at most four are
    // passed.
    void Polygon(std::initializer_list<std::pair<int, int>> points) const {
        int xs[4], ys[4], count = 0;
        for (const auto& p : points) {
            xs[count] = swap ? p.second : p.first;
            ys[count] = swap ? p.first : p.second;
            ++count;
        }
        RAS_FillConvexPolygon(dest, xs, ys, count, colour, alpha, mode);
    }

    // Fills from the strip start to u (inclusive) under the curve point (u, v).
    void To(int u, int v) {
        // A step that stays inside columns already filled is skipped, and its v is not recorded.
        if (u < start) return;
        if (u == start) {
            if (swap) {
                RAS_Line(dest, v, u, base, u, colour, alpha, mode, false);
            } else {
                RAS_Line(dest, u, v, u, base, colour, alpha, mode, false);
            }
        } else if ((startV - static_cast<double>(base)) * (v - static_cast<double>(base)) >= 0) {
            Polygon({{start, startV}, {u, v}, {u, base}, {start, base}});
        } else {
            // In double: the clamped ends may lie 2^31 apart.
            const int cross = start + static_cast<int>((base - static_cast<double>(startV)) *
                                                       (u - static_cast<double>(start)) /
                                                       (v - static_cast<double>(startV)));
            Polygon({{start, startV}, {cross, base}, {start, base}});
            Polygon({{cross, base}, {u, v}, {u, base}});
        }
        // The next strip begins one past u, so no column is covered by two strips.
        start = u + 1;
        startV = v;
    }
};

void FillCubic(RAS_IBitmap* dest, const float px[4], const float py[4], float base, bool swap,
               RAS_pixel colour, float alpha, int mode, float tolerance) {
    if (!dest || !dest->getBits()) return;
    double pu[4], pv[4];
    for (int i = 0; i < 4; ++i) {
        pu[i] = swap ? py[i] : px[i];
        pv[i] = swap ? px[i] : py[i];
    }
    CubicCurve c = CubicCurve(pu, pv);
    // The clipping limit is the bitmap's height when filling against a column, and its width
    // otherwise.
    if (!SetUpCubic(pu, pv, swap ? dest->getHeight() : dest->getWidth(), tolerance, &c)) return;
    auto rounded = [](double v) { return Truncated(v + 0.5); };
    StripFiller fill = {dest,  swap, rounded(base),   colour,
                        alpha, mode, Truncated(c.u0), rounded(c.v0)};
    // Intermediate steps stop at n - 2 and the clipped end is used directly. With n of 1 or 2, one
    // strip spans the whole curve.
    for (int k = 1; k <= c.n - 2; ++k) {
        const auto p = c.Step(k);
        fill.To(Truncated(p.first), rounded(p.second));
    }
    fill.To(Truncated(c.u1), rounded(c.v1));
}

} // namespace

void RAS_DrawQBezier(RAS_IBitmap* dest, float sx, float sy, float cx, float cy, float ex, float ey,
                     RAS_pixel colour, float alpha, int mode, bool antialias, float tolerance) {
    if (!dest || !Finite({sx, sy, cx, cy, ex, ey})) return;
    // Swapping the ends leaves the curve unchanged and lets t grow with x for the clipping below.
    if (sx > ex) {
        std::swap(sx, ex);
        std::swap(sy, ey);
    }
    const double t0 = sx < 0 ? QuadraticParameter(sx, cx, ex, 0.0) : 0.0;
    const double t1 =
        ex >= dest->getWidth() ? QuadraticParameter(sx, cx, ex, dest->getWidth() - 1.0) : 1.0;
    if (t0 > t1) return;
    const double length = std::hypot(cx - sx, cy - sy) + std::hypot(ex - cx, ey - cy);
    const int n = SegmentCount(length, t1 - t0, tolerance);
    auto point = [&](double t) {
        return std::make_pair(Quadratic(sx, cx, ex, t), Quadratic(sy, cy, ey, t));
    };
    auto from = point(t0);
    for (int k = 1; k <= n; ++k) {
        // The last step uses t1 itself, so rounding in the division cannot move the end off the
        // clipped point.
        const auto to = point(k == n ? t1 : t0 + k * (t1 - t0) / n);
        Segment(dest, from.first, from.second, to.first, to.second, colour, alpha, mode, antialias);
        from = to;
    }
}

void RAS_DrawCBezier(RAS_IBitmap* dest, float sx, float sy, float c1x, float c1y, float c2x,
                     float c2y, float ex, float ey, RAS_pixel colour, float alpha, int mode,
                     bool antialias, float tolerance) {
    if (!dest) return;
    RAS_ExtCBezier request = {sx, sy,     c1x,   c1y,  c2x,       c2y,      ex,
                              ey, colour, alpha, mode, antialias, tolerance};
    // The hook sees the request before the bitmap and coordinate checks; a true result ends the
    // call.
    if (RAS_TryHook(dest, RAS_EXT_CBEZIER, &request)) return;
    if (!dest->getBits() || !Finite({sx, sy, c1x, c1y, c2x, c2y, ex, ey})) return;
    double pu[4] = {sx, c1x, c2x, ex}, pv[4] = {sy, c1y, c2y, ey};
    CubicCurve c = CubicCurve(pu, pv);
    if (!SetUpCubic(pu, pv, dest->getWidth(), tolerance, &c)) return;
    double x = c.u0, y = c.v0;
    // This uses the same stepping as FillCubic: intermediate points up to n - 2, then one segment
    // to the clipped end.
    for (int k = 1; k <= c.n - 2; ++k) {
        const auto p = c.Step(k);
        Segment(dest, x, y, p.first, p.second, colour, alpha, mode, antialias);
        x = p.first;
        y = p.second;
    }
    Segment(dest, x, y, c.u1, c.v1, colour, alpha, mode, antialias);
}

void RAS_FillCBezier(RAS_IBitmap* dest, float sx, float sy, float c1x, float c1y, float c2x,
                     float c2y, float ex, float ey, float baseY, RAS_pixel colour, float alpha,
                     int mode, float tolerance) {
    if (!Finite({sx, sy, c1x, c1y, c2x, c2y, ex, ey, baseY})) return;
    const float px[4] = {sx, c1x, c2x, ex}, py[4] = {sy, c1y, c2y, ey};
    FillCubic(dest, px, py, baseY, false, colour, alpha, mode, tolerance);
}

void RAS_FillCBezierX(RAS_IBitmap* dest, float sx, float sy, float c1x, float c1y, float c2x,
                      float c2y, float ex, float ey, float baseX, RAS_pixel colour, float alpha,
                      int mode, float tolerance) {
    if (!Finite({sx, sy, c1x, c1y, c2x, c2y, ex, ey, baseX})) return;
    const float px[4] = {sx, c1x, c2x, ex}, py[4] = {sy, c1y, c2y, ey};
    FillCubic(dest, px, py, baseX, true, colour, alpha, mode, tolerance);
}
