/*
 * Draws a horizontal or vertical dashed line, letting RAS_TryHook handle the request first.
 * Otherwise the endpoints are mapped to stored rows, clipped and ordered. Each pixel whose offset
 * falls in the on part of each period is plotted.
 */
#include "raster/RAS_DashedLine.h"

#include "raster/RAS_DrawOps.h"
#include "raster/RAS_Line.h"

#include <algorithm>
#include <cstdint>

void RAS_DashedLine(RAS_IBitmap* dest, int x1, int y1, int x2, int y2, int pixelsOn, int pixelsOff,
                    RAS_pixel colour, float alpha, int mode, bool antialias) {
    if (!dest) return;
    RAS_ExtDashedLine request = {x1,        y1,     x2,    y2,   pixelsOn,
                                 pixelsOff, colour, alpha, mode, antialias};
    if (RAS_TryHook(dest, RAS_EXT_DASHEDLINE, &request)) return;
    RAS_pixel* bits = dest->getBits();
    const int height = dest->getHeight();
    if (!bits || pixelsOn < 1) return;
    if (dest->isFlipped()) {
        y1 = RAS_FlipY(height, y1);
        y2 = RAS_FlipY(height, y2);
    }
    if (!RAS_ClipLine(&x1, &y1, &x2, &y2, dest->getWidth(), height)) return;
    // Sorting x and y separately holds only because diagonal lines are rejected next; the dash
    // phase starts at the lower clipped end.
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    if (x1 != x2 && y1 != y2) return;
    const int ia = RAS_AlphaToWeight(alpha);
    if (ia == 0) return;
    const bool horizontal = y1 == y2;
    const int length = horizontal ? x2 - x1 : y2 - y1; // pixels before the far end
    const intptr_t step = horizontal ? 1 : dest->getRowSpan();
    // Summed in 64 bits so on + off cannot overflow int; with on 3 and off 2, offsets 0 to 2 and 5
    // to 7 are plotted.
    const int64_t period = static_cast<int64_t>(pixelsOn) + std::max(pixelsOff, 0);
    RAS_pixel* first = bits + static_cast<intptr_t>(y1) * dest->getRowSpan() + x1;
    RAS_DispatchPlot(colour, ia, mode, [&](const auto& plot) {
        for (int i = 0; i < length; ++i) {
            if (i % period < pixelsOn) plot(first + i * step);
        }
    });
}
