/*
 * Paths that record only rectangles. Each added rectangle is stored as the axis-aligned bounds of
 * its corners after the optional transform. The bounding box is the union of the stored
 * rectangles.
 */
#include "platform/compat/CFRuntime.h"

#include <CoreGraphics/CGPath.h>

#include <algorithm>
#include <vector>

struct CGCompatPath : compat::CFObject {
    CGCompatPath() : CFObject(compat::kTypePath, false) {}
    std::vector<CGRect> mRects; // device-independent, already transformed
};

namespace {

// Needs n of at least 1; the result always has non-negative width and height.
CGRect Bounds(const CGPoint* p, int n) {
    CGFloat x0 = p[0].x, y0 = p[0].y, x1 = p[0].x, y1 = p[0].y;
    for (int i = 1; i < n; ++i) {
        x0 = std::min(x0, p[i].x);
        y0 = std::min(y0, p[i].y);
        x1 = std::max(x1, p[i].x);
        y1 = std::max(y1, p[i].y);
    }
    return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}

} // namespace

extern "C" {

CFTypeID CGPathGetTypeID(void) {
    return compat::kTypePath;
}

CGMutablePathRef CGPathCreateMutable(void) {
    return new CGCompatPath;
}

void CGPathAddRect(CGMutablePathRef path, const CGAffineTransform* m, CGRect rect) {
    CGCompatPath* p = compat::CheckedMutable<CGCompatPath>(path, compat::kTypePath);
    if (p == nullptr) return;
    CGPoint corners[4] = {
        rect.origin, CGPointMake(rect.origin.x + rect.size.width, rect.origin.y),
        CGPointMake(rect.origin.x, rect.origin.y + rect.size.height),
        CGPointMake(rect.origin.x + rect.size.width, rect.origin.y + rect.size.height)};
    // A transformed rectangle is kept as the bounds of its corners, so a unit square rotated 45°
    // is stored about 1.41 wide.
    if (m != nullptr)
        for (CGPoint& c : corners) c = CGPointApplyAffineTransform(c, *m);
    p->mRects.push_back(Bounds(corners, 4));
}

CGRect CGPathGetBoundingBox(CGPathRef path) {
    const CGCompatPath* p = compat::Checked<CGCompatPath>(path, compat::kTypePath);
    // An invalid or empty path reports the zero rectangle.
    if (p == nullptr || p->mRects.empty()) return CGRectMake(0, 0, 0, 0);
    std::vector<CGPoint> corners;
    // Stored sizes are never negative, so origin and far corner bound each rectangle.
    for (const CGRect& r : p->mRects) {
        corners.push_back(r.origin);
        corners.push_back(CGPointMake(r.origin.x + r.size.width, r.origin.y + r.size.height));
    }
    return Bounds(corners.data(), static_cast<int>(corners.size()));
}

void CGPathRelease(CGPathRef path) {
    compat::ReleaseIfAny(path);
}

} // extern "C"
