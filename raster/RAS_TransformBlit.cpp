/*
 * Draws a mesh warp one cell at a time. Each overload gives ForEachCell a corner accessor and a
 * cell drawer. ForEachCell walks the cells row by row, keeping their edges as double running sums
 * rounded by Edge. StepsOf turns a cell's four corners into per-pixel and per-row coordinate
 * steps, and RAS_DeltaBlit then walks that cell. The triple form derives alpha steps the same way.
 */
#include "raster/RAS_TransformBlit.h"

#include "raster/RAS_DeltaBlit.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

// A cell edge: the running sum rounded half up (truncated toward zero),
// held within int.
int Edge(double e) {
    // Clamping before the cast keeps huge sums inside int. Example: 2.5 + 0.5 = 3.0 gives 3.
    return int(std::clamp(e + 0.5, double(INT_MIN), double(INT_MAX)));
}

// a stays 0 in the pair forms; only the triple form fills it.
struct Corner {
    double x, y, a;
};

// Runs drawCell(x, y, w, h, top-left, top-right, bottom-left, bottom-right)
// for every non-empty cell; point(i) gives grid corner i.
template <class Point, class Cell>
void ForEachCell(int dstx, int dsty, int dstw, int dsth, int grid_w, int grid_h, Point point,
                 Cell drawCell) {
    // With fewer than two corners on an axis there is no cell, and the step division below would
    // be by zero or a negative count.
    if (grid_w < 2 || grid_h < 2) return;
    const double cellStepX = double(dstw) / (grid_w - 1), cellStepY = double(dsth) / (grid_h - 1);
    // Each top is rounded from the same running value as the previous cell's bottom, so
    // neighbouring cells share their edges with no gap or overlap. Example: dstw 10 with grid_w 4
    // gives edges 0, 3, 7, 10.
    double ey = dsty;
    for (int gy = 0; gy + 1 < grid_h; ++gy) {
        const int top = Edge(ey);
        ey += cellStepY;
        const int bottom = Edge(ey);
        double ex = dstx;
        for (int gx = 0; gx + 1 < grid_w; ++gx) {
            const int left = Edge(ex);
            ex += cellStepX;
            const int right = Edge(ex);
            // A cell narrower than a pixel rounds to zero width and is skipped.
            if (right <= left || bottom <= top) continue;
            // Computed in 64 bits so large grids do not overflow int. i + 1, i + grid_w and i +
            // grid_w + 1 are the right, lower and lower-right corners.
            const int64_t i = int64_t(gy) * grid_w + gx;
            drawCell(left, top, right - left, bottom - top, point(i), point(i + 1),
                     point(i + grid_w), point(i + grid_w + 1));
        }
    }
}

// Steps of one cell: across from corner 0 to 1, down from 0 to 2, and the
// per-row change that brings the across step to 2 -> 3 at the bottom.
struct CellSteps {
    double dsdx, dtdx, dsdy, dtdy, dsdxdy, dtdxdy;
};

CellSteps StepsOf(int w, int h, const Corner& p0, const Corner& p1, const Corner& p2,
                  const Corner& p3) {
    CellSteps c;
    c.dsdx = (p1.x - p0.x) / w, c.dtdx = (p1.y - p0.y) / w;
    c.dsdy = (p2.x - p0.x) / h, c.dtdy = (p2.y - p0.y) / h;
    // Example: w = h = 4, with the top edge spanning 8 and the bottom edge 16, gives dsdx 2 and
    // dsdxdy (4 - 2) / 4 = 0.5.
    c.dsdxdy = ((p3.x - p2.x) / w - c.dsdx) / h, c.dtdxdy = ((p3.y - p2.y) / w - c.dtdx) / h;
    return c;
}

template <class T>
void PairBlit(RAS_IBitmap* dest, RAS_IBitmap* src, int dstx, int dsty, int dstw, int dsth,
              const T* points, int grid_w, int grid_h, float alpha, int mode) {
    if (!points) return;
    ForEachCell(
        dstx, dsty, dstw, dsth, grid_w, grid_h,
        [points](int64_t i) {
            // Corner i's pair sits at 2 i and 2 i + 1.
            return Corner{double(points[2 * i]), double(points[2 * i + 1]), 0.0};
        },
        [&](int x, int y, int w, int h, const Corner& p0, const Corner& p1, const Corner& p2,
            const Corner& p3) {
            const CellSteps c = StepsOf(w, h, p0, p1, p2, p3);
            // p0 is the sample at the cell's top-left pixel; the steps carry it toward the other
            // three corners over w and h pixels.
            RAS_DeltaBlit(dest, src, x, y, w, h, float(p0.x), float(p0.y), 0.0f, 0.0f, c.dsdx,
                          c.dtdx, c.dsdy, c.dtdy, c.dsdxdy, c.dtdxdy, false, alpha, mode);
        });
}

} // namespace

void RAS_TransformBlit(RAS_IBitmap* dest, RAS_IBitmap* src, int dstx, int dsty, int dstw, int dsth,
                       const float* points, int grid_w, int grid_h, float alpha, int mode) {
    PairBlit(dest, src, dstx, dsty, dstw, dsth, points, grid_w, grid_h, alpha, mode);
}

void RAS_TransformBlit(RAS_IBitmap* dest, RAS_IBitmap* src, int dstx, int dsty, int dstw, int dsth,
                       const double* points, int grid_w, int grid_h, float alpha, int mode) {
    PairBlit(dest, src, dstx, dsty, dstw, dsth, points, grid_w, grid_h, alpha, mode);
}

void RAS_TransformBlit(RAS_IBitmap* dest, RAS_IBitmap* src, int dstx, int dsty, int dstw, int dsth,
                       const double* points, int grid_w, int grid_h, int mode) {
    if (!points) return;
    ForEachCell(
        dstx, dsty, dstw, dsth, grid_w, grid_h,
        [points](int64_t i) {
            // Corner i's triple sits at 3 i, 3 i + 1 and 3 i + 2.
            return Corner{points[3 * i], points[3 * i + 1], points[3 * i + 2]};
        },
        [&](int x, int y, int w, int h, const Corner& p0, const Corner& p1, const Corner& p2,
            const Corner& p3) {
            const CellSteps c = StepsOf(w, h, p0, p1, p2, p3);
            // Alpha gets per-pixel, per-row and cross steps in the same way StepsOf derives the
            // coordinate steps.
            const double dadx = (p1.a - p0.a) / w, dady = (p2.a - p0.a) / h;
            const double dadxdy = ((p3.a - p2.a) / w - dadx) / h;
            RAS_DeltaBlitAlpha(dest, src, x, y, w, h, float(p0.x), float(p0.y), 0.0f, 0.0f, c.dsdx,
                               c.dtdx, c.dsdy, c.dtdy, c.dsdxdy, c.dtdxdy, false, p0.a, dadx, dady,
                               dadxdy, mode);
        });
}
