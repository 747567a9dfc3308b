#pragma once
// Fills polygons in device space (pixels, y up) by the nonzero winding
// rule: with antialiasing, four sub-scanlines per pixel row and exact
// horizontal coverage; without, a pixel is filled when its centre is inside.
#include "platform/compat/CGCompatContext.h"

#include <vector>

namespace compat {

class PolygonRasterizer {
public:
    // Adds one closed polygon (the last point joins the first).
    void AddPolygon(const std::vector<CGPoint>& points);
    // Adds the quadrilateral of a segment stroked at width, with square ends
    // (half the width past each end point).
    void AddStrokedSegment(CGPoint a, CGPoint b, CGFloat width);
    // Blends rgb at alpha (0..1) by coverage into the context, inside its clip.
    void Fill(CGCompatContext& context, const uint8_t rgb[3], CGFloat alpha, bool antialias) const;

private:
    struct Edge {
        CGFloat x0, y0, x1, y1; // y0 < y1
        int winding;            // +1 upwards, -1 downwards
    };
    // Adds the coverage of the sample line at y to cover[0..width), scaled by weight.
    void Sample(CGFloat y, CGFloat weight, bool exact, std::vector<CGFloat>& cover) const;

    std::vector<Edge> mEdges;
};

} // namespace compat
