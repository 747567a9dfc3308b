#include "raster/RAS_Blit.h"

#include "raster/RAS_Hooks.h"
#include "raster/RAS_RowKernels.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Source pixels staged per piece of a row when source and destination share
// pixels and overlap.
constexpr int kStagePixels = 256;

struct Area {
    int dstx, dsty, srcx, srcy, width, height;
};

// Runs op(dstRow, srcRow, n) over the area. When both bitmaps share their
// pixels and the rectangles overlap, rows and pieces of rows are taken in the
// order that reads every source pixel before it is overwritten, each piece
// staged in a buffer first.
template <class RowOp>
void ForEachRow(RAS_IBitmap* dest, RAS_IBitmap* src, const Area& a, RowOp op) {
    const bool overlap = dest->getBits() == src->getBits() && a.dstx < a.srcx + a.width &&
                         a.srcx < a.dstx + a.width && a.dsty < a.srcy + a.height &&
                         a.srcy < a.dsty + a.height;
    // Row addresses from the first row and the row steps: no virtual call
    // per row.
    RAS_pixel* const dFirst = dest->rowAt(a.dsty) + a.dstx;
    const RAS_pixel* const sFirst = src->rowAt(a.srcy) + a.srcx;
    const intptr_t dStep = dest->rowStep(), sStep = src->rowStep();
    if (!overlap) {
        for (int r = 0; r < a.height; ++r) op(dFirst + r * dStep, sFirst + r * sStep, a.width);
        return;
    }
    RAS_pixel stage[kStagePixels];
    const bool upward = a.dsty > a.srcy;
    const bool leftward = a.dstx > a.srcx;
    const int pieces = (a.width + kStagePixels - 1) / kStagePixels;
    for (int i = 0; i < a.height; ++i) {
        const int r = upward ? a.height - 1 - i : i;
        RAS_pixel* d = dFirst + r * dStep;
        const RAS_pixel* s = sFirst + r * sStep;
        for (int j = 0; j < pieces; ++j) {
            const int p = leftward ? pieces - 1 - j : j;
            const int from = p * kStagePixels;
            const int n = std::min(kStagePixels, a.width - from);
            std::memcpy(stage, s + from, size_t(n) * sizeof(RAS_pixel));
            op(d + from, stage, n);
        }
    }
}

// Clips the caller's rectangle and position against both bitmaps; false when
// nothing is left. 64-bit arithmetic: the caller's values may be anything.
bool Clip(RAS_IBitmap* dest, RAS_IBitmap* src, int dstx, int dsty, const RAS_Rect* rect,
          Area* out) {
    const int64_t sw = src->getWidth(), sh = src->getHeight();
    const int64_t dw = dest->getWidth(), dh = dest->getHeight();
    int64_t x = dstx, y = dsty;
    int64_t left = 0, top = 0, right = sw, bottom = sh;
    if (rect) {
        left = rect->left, top = rect->top, right = std::min<int64_t>(sw, rect->right),
        bottom = std::min<int64_t>(sh, rect->bottom);
        if (left < 0) x -= left, left = 0;
        if (top < 0) y -= top, top = 0;
    }
    if (x < 0) left -= x, x = 0;
    if (y < 0) top -= y, y = 0;
    if (!(left < right && top < bottom && x < dw && y < dh)) return false;
    const int64_t width = std::min(right, left + dw - x) - left;
    const int64_t height = std::min(bottom, top + dh - y) - top;
    if (width <= 0 || height <= 0) return false;
    *out = {int(x), int(y), int(left), int(top), int(width), int(height)};
    return true;
}

} // namespace

void RAS_Blit(RAS_IBitmap* dest, RAS_IBitmap* src, int dstx, int dsty, const RAS_Rect* srcrect,
              float alpha, int mode) {
    if (!dest || !src || alpha == 0.0f) return;
    Area a;
    if (!Clip(dest, src, dstx, dsty, srcrect, &a)) return;
    // Asked before the pixels are: a bitmap that draws by its hook may keep
    // none in memory.
    RAS_ExtBlit request{src, a.dstx, a.dsty, a.srcx, a.srcy, a.width, a.height, alpha, mode};
    if (RAS_TryHook(dest, RAS_EXT_BLIT, &request)) return;
    if (!dest->getBits() || !src->getBits()) return;

    if ((mode & RAS_MODE_CHANNELCOPY) == RAS_MODE_CHANNELCOPY) {
        const int from = (mode & 3) * 8, to = ((mode >> 2) & 3) * 8;
        const RAS_pixel keep = ~(RAS_pixel(0xff) << to);
        ForEachRow(dest, src, a, [from, to, keep](RAS_pixel* d, const RAS_pixel* s, int n) {
            for (int i = 0; i < n; ++i) d[i] = (d[i] & keep) | ((s[i] >> from) & 0xff) << to;
        });
        return;
    }
    if ((mode & RAS_MODE_KERNEL_MASK) == RAS_MODE_COPY && alpha == 0.5f) {
        ForEachRow(dest, src, a,
                   [](RAS_pixel* d, const RAS_pixel* s, int n) { RAS_RowHalve(d, s, n, 128); });
        return;
    }
    // Alpha exactly 1.0 in copy mode selects the set kernel, a row copy.
    const int ia = RAS_AlphaToWeight(alpha);
    if (ia == 0) return;
    const RAS_RowKernel kernel = RAS_SelectRowKernel(mode, ia);
    if (!kernel) return;
    ForEachRow(dest, src, a,
               [kernel, ia](RAS_pixel* d, const RAS_pixel* s, int n) { kernel(d, s, n, ia); });
}

void RAS_BlitArea(RAS_IBitmap* dest, RAS_IBitmap* src, int dstx, int dsty, int srcx, int srcy,
                  int srcw, int srch, float alpha, int mode) {
    // In 64 bits the far edge cannot wrap; it is clipped to the source anyway.
    const auto edge = [](int from, int size) {
        return int(std::clamp<int64_t>(int64_t(from) + size, INT32_MIN, INT32_MAX));
    };
    const RAS_Rect rect{srcx, srcy, edge(srcx, srcw), edge(srcy, srch)};
    RAS_Blit(dest, src, dstx, dsty, &rect, alpha, mode);
}

void RAS_Copy(RAS_IBitmap* dest, RAS_IBitmap* src) {
    if (!dest || !src) return;
    dest->resize(src->getWidth(), src->getHeight());
    RAS_Blit(dest, src, 0, 0, nullptr, 1.0f, RAS_MODE_COPY);
}
