/*
 * Draws rectangle outlines as four aliased RAS_Line calls and bordered rectangles as an inset
 * RAS_FillRect followed by that outline. Every coordinate sum is saturated to the int range first.
 */
#include "raster/RAS_Rect.h"

#include "raster/RAS_Fill.h"
#include "raster/RAS_Line.h"

#include <cstdint>

namespace {

// a + b limited to the int range (coordinates near its ends stay defined).
int Sum(int a, int b) {
    const int64_t v = static_cast<int64_t>(a) + b;
    // For example, Sum(INT32_MAX, 1) gives INT32_MAX instead of wrapping to INT32_MIN.
    return static_cast<int>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
}

} // namespace

void RAS_DrawRect(RAS_IBitmap* dest, int x, int y, int w, int h, RAS_pixel colour, float alpha,
                  int mode) {
    if (!dest) return;
    const int right = Sum(x, w), bottom = Sum(y, h);
    RAS_Line(dest, x, y, right, y, colour, alpha, mode, false);
    RAS_Line(dest, right, y, right, bottom, colour, alpha, mode, false);
    RAS_Line(dest, right, bottom, x, bottom, colour, alpha, mode, false);
    RAS_Line(dest, x, bottom, x, y, colour, alpha, mode, false);
}

void RAS_BorderedRect(RAS_IBitmap* dest, int x, int y, int w, int h, RAS_pixel fill,
                      RAS_pixel border, float alpha, int mode) {
    if (!dest) return;
    // The outline is drawn after the fill, so where they overlap the border colour is combined
    // last.
    RAS_FillRect(dest, Sum(x, 1), Sum(y, 1), Sum(w, -1), Sum(h, -1), fill, alpha, mode);
    RAS_DrawRect(dest, x, y, w, h, border, alpha, mode);
}
