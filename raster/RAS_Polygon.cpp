#include "raster/RAS_Polygon.h"

#include "raster/RAS_DrawOps.h"
#include "toolkit/KIT_Alloc.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr int kStackPoints = 512;
constexpr double kSlopeLimit = 536870912.0; // 2^29: 8192 pixels a row in 16.16
constexpr int64_t kEdgeLimit = 1073741824;  // 2^30: polygon edge x far beyond any bitmap

// One edge of a trapezoid: its x in whole pixels and the 16.16 fraction
// accumulated toward the next pixel. 64 bits, so that skipping 2^31 rows at
// the steepest slope cannot overflow.
struct Edge {
    int64_t x;
    int64_t acc = 0;
    int64_t step; // |slope|, 16.16
    int sign;

    Edge(int top, int bottom, double rowStep) : x(top) {
        const double slope = std::max(
            -kSlopeLimit, std::min(kSlopeLimit, (bottom - static_cast<double>(top)) * rowStep));
        const int s = static_cast<int>(slope);
        step = std::abs(static_cast<int64_t>(s));
        sign = s < 0 ? -1 : 1;
    }
    void Advance(int64_t rows) {
        acc += step * rows;
        if (acc >= 0x10000) {
            x += sign * (acc >> 16);
            acc &= 0xffff;
        }
    }
};

// Pixel work of one trapezoid after its spans are set up; rows in stored order.
struct Trapezoid {
    RAS_pixel* bits;
    int span, width, height;
    int top, bottom; // bottom inclusive, may lie below the bitmap
    Edge left, right;
};

template <class Plot> void FillRows(Trapezoid t, const Plot& plot) {
    if (t.top < 0) {
        const int64_t skipped = -static_cast<int64_t>(t.top);
        t.left.Advance(skipped);
        t.right.Advance(skipped);
        t.top = 0;
    }
    const int last = std::min(t.bottom, t.height - 1);
    for (int y = t.top; y <= last; ++y) {
        const int64_t from = std::max<int64_t>(t.left.x, 0);
        const int64_t to = std::min<int64_t>(t.right.x + 1, t.width);
        RAS_pixel* row = t.bits + static_cast<intptr_t>(y) * t.span;
        for (int64_t x = from; x < to; ++x) plot(row + x);
        t.left.Advance(1);
        t.right.Advance(1);
    }
}

// Fills between (xta..xtb, yt) and (xba..xbb, yb) in stored coordinates.
void FillStored(RAS_IBitmap* dest, int xta, int xtb, int yt, int xba, int xbb, int yb,
                RAS_pixel colour, int ia, int mode) {
    if (yb < yt) {
        std::swap(xta, xba);
        std::swap(xtb, xbb);
        std::swap(yt, yb);
    }
    if (xta > xtb) std::swap(xta, xtb);
    if (xba > xbb) std::swap(xba, xbb);
    const int width = dest->getWidth(), height = dest->getHeight();
    if ((xtb < 0 && xbb < 0) || (xta >= width && xba >= width) || yb < 0 || yt >= height) return;
    const double rowStep = yb == yt ? 0.0 : 65536.0 / (static_cast<double>(yb) - yt);
    const Trapezoid t = {dest->getBits(),         dest->getRowSpan(),     width, height, yt, yb,
                         Edge(xta, xba, rowStep), Edge(xtb, xbb, rowStep)};
    if (RAS_DispatchQuarterCopy(colour, ia, mode, [&](const auto& plot) { FillRows(t, plot); })) {
        return;
    }
    RAS_DispatchMode(mode, [&](auto op) { FillRows(t, RAS_PlotOp<decltype(op)>(colour, ia)); });
}

// Weight of a drawable fill, or 0 when nothing is to be drawn.
int FillWeight(RAS_IBitmap* dest, float alpha) {
    if (!dest || !dest->getBits() || dest->getWidth() <= 0 || dest->getHeight() <= 0) return 0;
    return RAS_AlphaToWeight(alpha);
}

struct Point {
    int x, y;
};

// The next vertex of a polygon chain from sorted point v: among the later
// points on another row, the one whose edge from v has the smallest (left
// chain) or largest x-per-y slope, the later one on equal slopes; v itself
// when there is none.
int NextVertex(const Point* p, int count, int v, bool left) {
    int best = v;
    float bestSlope = 0.0f;
    for (int j = v + 1; j < count; ++j) {
        if (p[j].y == p[v].y) continue;
        const float slope = static_cast<float>(p[j].x - static_cast<double>(p[v].x)) /
                            static_cast<float>(p[j].y - static_cast<double>(p[v].y));
        if (best == v || (left ? slope <= bestSlope : slope >= bestSlope)) {
            best = j;
            bestSlope = slope;
        }
    }
    return best;
}

// x of the edge a -> b at row y: a's x above it, b's below it, and in between
// a.x + trunc((y - a.y) x ((b.x - a.x) / float(b.y - a.y))), limited to
// +-2^30 so that the conversion is defined.
int EdgeX(const Point& a, const Point& b, int y) {
    if (y <= a.y || a.y == b.y) return a.x;
    if (y >= b.y) return b.x;
    const float perRow = static_cast<float>(b.x - static_cast<double>(a.x)) /
                         static_cast<float>(b.y - static_cast<double>(a.y));
    const float dx = static_cast<float>(y - static_cast<double>(a.y)) * perRow;
    const double limit = static_cast<double>(kEdgeLimit);
    const int64_t x =
        a.x + static_cast<int64_t>(std::max(-limit, std::min(limit, static_cast<double>(dx))));
    return static_cast<int>(std::max<int64_t>(-kEdgeLimit, std::min<int64_t>(kEdgeLimit, x)));
}

void FillSorted(RAS_IBitmap* dest, Point* p, int count, int minX, int maxX, RAS_pixel colour,
                int ia, int mode) {
    std::sort(p, p + count,
              [](const Point& a, const Point& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    const int top = p[0].y;
    if (p[count - 1].y == top) {
        if (top >= 0 && top < dest->getHeight() && minX <= maxX) {
            FillStored(dest, minX, maxX, top, minX, maxX, top, colour, ia, mode);
        }
        return;
    }
    int topRow = 1;
    while (topRow < count && p[topRow].y == top) ++topRow;
    int leftCur = 0;
    while (leftCur + 1 < topRow && p[leftCur + 1].x == p[0].x) ++leftCur;
    int rightCur = topRow - 1;
    int leftNext = NextVertex(p, count, leftCur, true);
    int rightNext = NextVertex(p, count, rightCur, false);
    int y = top;
    // A chain that has ended (its next vertex is itself) keeps its last x; the
    // walk stops when neither chain can advance, so every row is filled once.
    while (leftNext != leftCur || rightNext != rightCur) {
        int yNext = INT32_MAX;
        if (leftNext != leftCur) yNext = p[leftNext].y;
        if (rightNext != rightCur) yNext = std::min(yNext, p[rightNext].y);
        const Point& la = p[leftCur];
        const Point& lb = p[leftNext];
        const Point& ra = p[rightCur];
        const Point& rb = p[rightNext];
        FillStored(dest, EdgeX(la, lb, y), EdgeX(ra, rb, y), y, EdgeX(la, lb, yNext),
                   EdgeX(ra, rb, yNext), yNext, colour, ia, mode);
        if (leftNext != leftCur && p[leftNext].y == yNext) {
            leftCur = leftNext;
            leftNext = NextVertex(p, count, leftCur, true);
        }
        if (rightNext != rightCur && p[rightNext].y == yNext) {
            rightCur = rightNext;
            rightNext = NextVertex(p, count, rightCur, false);
        }
        if (yNext >= dest->getHeight() - 1) break; // the rest lies below the bitmap
        y = yNext + 1;
    }
}

} // namespace

void RAS_FillTrapezoid(RAS_IBitmap* dest, int x1a, int x1b, int y1, int x2a, int x2b, int y2,
                       RAS_pixel colour, float alpha, int mode) {
    const int ia = FillWeight(dest, alpha);
    if (ia == 0) return;
    if (dest->isFlipped()) {
        y1 = RAS_FlipY(dest->getHeight(), y1);
        y2 = RAS_FlipY(dest->getHeight(), y2);
    }
    FillStored(dest, x1a, x1b, y1, x2a, x2b, y2, colour, ia, mode);
}

void RAS_FillConvexPolygon(RAS_IBitmap* dest, const int* x, const int* y, int count,
                           RAS_pixel colour, float alpha, int mode) {
    if (count < 3 || !x || !y) return;
    const int ia = FillWeight(dest, alpha);
    if (ia == 0 || (mode & 0xff) > RAS_MODE_HSVADJUST) return;
    Point onStack[kStackPoints];
    Point* p = onStack;
    if (count > kStackPoints) {
        p = static_cast<Point*>(KIT_Malloc(sizeof(Point) * static_cast<size_t>(count)));
        if (!p) return;
    }
    const bool flipped = dest->isFlipped();
    const int height = dest->getHeight();
    int minX = x[0], maxX = x[0];
    for (int i = 0; i < count; ++i) {
        p[i] = {x[i], flipped ? RAS_FlipY(height, y[i]) : y[i]};
        minX = std::min(minX, x[i]);
        maxX = std::max(maxX, x[i]);
    }
    FillSorted(dest, p, count, minX, maxX, colour, ia, mode);
    if (p != onStack) KIT_Free(p);
}

void RAS_FillTriangle(RAS_IBitmap* dest, int x1, int y1, int x2, int y2, int x3, int y3,
                      RAS_pixel colour, float alpha, int mode) {
    const int xs[3] = {x1, x2, x3}, ys[3] = {y1, y2, y3};
    RAS_FillConvexPolygon(dest, xs, ys, 3, colour, alpha, mode);
}
