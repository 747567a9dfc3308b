#pragma once
// Cohen-Sutherland clipping shared by the integer and float line clips.
// [any thread] no allocation.
#include <cstdint>

// Clips the line in place to 0 .. far (exclusive) on both axes: outcode bits
// 1 x < 0, 2 x >= farX, 4 y < 0, 8 y >= farY. Each step moves the end point
// outside (the first one first) to the border of its highest bit (8, 4, 2,
// 1): a far border interpolates at far and lands on far - 1, a near one at 0.
// at(base, num, b1, b2, den) gives base + num x (b2 - b1) / den in T's own
// rounding. At most 33 steps; false when nothing is left.
template <class T, class At>
bool RAS_ClipCohenSutherland(T* x1, T* y1, T* x2, T* y2, T farX, T farY, At at) {
    auto code = [&](T x, T y) {
        return (x < 0 ? 1 : 0) | (x >= farX ? 2 : 0) | (y < 0 ? 4 : 0) | (y >= farY ? 8 : 0);
    };
    for (int step = 0; step < 33; ++step) {
        const int c1 = code(*x1, *y1), c2 = code(*x2, *y2);
        if (!(c1 | c2)) return true;
        if (c1 & c2) return false;
        const int c = c1 ? c1 : c2;
        const double dx = static_cast<double>(*x2) - *x1, dy = static_cast<double>(*y2) - *y1;
        T x, y;
        if (c & 12) {
            const double border = c & 8 ? static_cast<double>(farY) : 0.0;
            x = at(*x1, border - *y1, *x1, *x2, dy);
            y = c & 8 ? farY - 1 : 0;
        } else {
            const double border = c & 2 ? static_cast<double>(farX) : 0.0;
            y = at(*y1, border - *x1, *y1, *y2, dx);
            x = c & 2 ? farX - 1 : 0;
        }
        if (c1) {
            *x1 = x;
            *y1 = y;
        } else {
            *x2 = x;
            *y2 = y;
        }
    }
    return false;
}

// The same in the rectangle left..right x top..bottom, by translation. The
// rectangle's size goes to clip(x1, y1, x2, y2, width, height) in 64 bits,
// as it may pass the int range; T must hold the translated end points.
template <class T, class Clip>
bool RAS_ClipTranslated(T* x1, T* y1, T* x2, T* y2, int left, int top, int right, int bottom,
                        Clip clip) {
    *x1 -= left;
    *x2 -= left;
    *y1 -= top;
    *y2 -= top;
    const bool inside = clip(x1, y1, x2, y2, static_cast<int64_t>(right) - left,
                             static_cast<int64_t>(bottom) - top);
    *x1 += left;
    *x2 += left;
    *y1 += top;
    *y2 += top;
    return inside;
}
