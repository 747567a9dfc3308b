/*
 * Turns polygons and stroked segments into non-horizontal edges that each run upwards and carry a
 * winding sign, then fills them row by row. Fill walks the rows between the edges' lowest and
 * highest y, bounded by the clip, and calls Sample for one or four sample lines per row to add up
 * coverage per pixel before blending it. All shapes must be added before Fill, which draws every
 * edge collected so far as one nonzero-winding shape.
 */
#include "platform/compat/PolygonRasterizer.h"

#include <algorithm>
#include <cmath>

namespace compat {

void PolygonRasterizer::AddPolygon(const std::vector<CGPoint>& points) {
    for (size_t i = 0; i < points.size(); ++i) {
        CGPoint a = points[i];
        CGPoint b = points[(i + 1) % points.size()];
        // Horizontal edges are dropped: no sample line falls in an empty [y, y) span, and Sample
        // would divide by zero for them.
        if (a.y == b.y) continue;
        // Edges are stored bottom to top; the sign keeps the original direction, so the winding
        // sum still tells inside from outside.
        if (a.y < b.y)
            mEdges.push_back({a.x, a.y, b.x, b.y, 1});
        else
            mEdges.push_back({b.x, b.y, a.x, a.y, -1});
    }
}

void PolygonRasterizer::AddStrokedSegment(CGPoint a, CGPoint b, CGFloat width) {
    CGFloat dx = b.x - a.x;
    CGFloat dy = b.y - a.y;
    CGFloat length = std::sqrt(dx * dx + dy * dy);
    if (length == 0) return;
    // The normal scaled to half the width: a segment from (0,0) to (4,0) at width 2 gives (0,1),
    // and the square ends move a to (-1,0) and b to (5,0).
    CGFloat nx = -dy / length * width / 2;
    CGFloat ny = dx / length * width / 2;
    // Square ends: half the width past each end point.
    a = CGPointMake(a.x - ny, a.y + nx);
    b = CGPointMake(b.x + ny, b.y - nx);
    // Always counter-clockwise, so that overlapping segments add up to a union.
    AddPolygon({CGPointMake(a.x - nx, a.y - ny), CGPointMake(b.x - nx, b.y - ny),
                CGPointMake(b.x + nx, b.y + ny), CGPointMake(a.x + nx, a.y + ny)});
}

void PolygonRasterizer::Sample(CGFloat y, CGFloat weight, bool exact,
                               std::vector<CGFloat>& cover) const {
    struct Crossing {
        CGFloat x;
        int winding;
    };
    std::vector<Crossing> crossings;
    for (const Edge& e : mEdges) {
        // Half-open in y: a vertex shared by two edges is crossed once, not twice.
        if (y < e.y0 || y >= e.y1) continue;
        crossings.push_back({e.x0 + (y - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0), e.winding});
    }
    std::sort(crossings.begin(), crossings.end(),
              [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
    int winding = 0;
    const CGFloat width = static_cast<CGFloat>(cover.size());
    for (size_t i = 0; i + 1 < crossings.size(); ++i) {
        winding += crossings[i].winding;
        // The winding is summed from the left; a nonzero sum means the span up to the next
        // crossing is inside.
        if (winding == 0) continue;
        CGFloat lo = std::max<CGFloat>(0, crossings[i].x);
        CGFloat hi = std::min(width, crossings[i + 1].x);
        if (!(lo < hi)) continue; // also keeps lo below the width before it becomes an int
        if (!exact) {
            // Pixels whose centres lie in [lo, hi).
            for (int x = static_cast<int>(std::ceil(lo - 0.5)); x + 0.5 < hi; ++x)
                if (x >= 0 && x < static_cast<int>(cover.size()))
                    cover[static_cast<size_t>(x)] += weight;
            continue;
        }
        for (int x = static_cast<int>(std::floor(lo)); x < hi && x < static_cast<int>(cover.size());
             ++x) {
            // For lo 1.2 and hi 3.7 pixels 1, 2 and 3 get 0.8, 1 and 0.7 of the weight.
            CGFloat part = std::min<CGFloat>(x + 1, hi) - std::max<CGFloat>(x, lo);
            if (part > 0) cover[static_cast<size_t>(x)] += part * weight;
        }
    }
}

void PolygonRasterizer::Fill(CGCompatContext& context, const uint8_t rgb[3], CGFloat alpha,
                             bool antialias) const {
    if (mEdges.empty() || alpha <= 0) return;
    CGCompatContext::PixelBox clip = context.ClipBox();
    CGFloat top = mEdges[0].y1;
    CGFloat bottom = mEdges[0].y0;
    for (const Edge& e : mEdges) {
        top = std::max(top, e.y1);
        bottom = std::min(bottom, e.y0);
    }
    // Rows are bounded by the clip before they become ints: a path may reach
    // far beyond the int range.
    int y0 = static_cast<int>(Bound(std::floor(bottom), clip.y0, clip.y1));
    int y1 = static_cast<int>(Bound(std::ceil(top), clip.y0, clip.y1));
    std::vector<CGFloat> cover(static_cast<size_t>(context.mWidth));
    for (int y = y0; y < y1; ++y) {
        std::fill(cover.begin(), cover.end(), 0);
        if (antialias) {
            // Sample lines at a quarter-pixel pitch, each weighted 0.25, so a fully covered pixel
            // sums to 1.
            for (int s = 0; s < 4; ++s) Sample(y + (s + 0.5) / 4, 0.25, true, cover);
        } else {
            Sample(y + 0.5, 1, false, cover);
        }
        for (int x = clip.x0; x < clip.x1; ++x) {
            CGFloat c = std::min<CGFloat>(1, cover[static_cast<size_t>(x)]);
            // Coverage 0.5 at alpha 0.8 gives a weight of 102 out of 255.
            unsigned weight = static_cast<unsigned>(std::lround(c * alpha * 255));
            if (weight != 0) context.Blend(x, y, rgb, weight);
        }
    }
}

} // namespace compat
