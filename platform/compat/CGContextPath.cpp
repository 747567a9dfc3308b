/*
 * Keeps the context's current path as subpaths of device-space points and paints it. Each added
 * point is mapped through the CTM as it is added, so a later CTM change does not move points
 * already in the path. Curves are flattened into 16 straight steps, and ellipses are built from
 * four cubics. Fill hands each subpath to a polygon rasterizer, and stroke hands it each segment.
 * Both paint with their own colour and then clear the path, so the next path starts empty.
 */
#include "platform/compat/CGCompatContext.h"
#include "platform/compat/PolygonRasterizer.h"

#include <algorithm>
#include <cmath>

namespace {

// Segments a cubic is flattened into.
constexpr int kCurveSteps = 16;
// Control-point distance of a quarter circle of radius 1 as a cubic.
constexpr CGFloat kQuarter = 0.5522847498307936;

// Maps a user-space point to device space through the current CTM; every path point is stored
// already mapped.
CGPoint Device(const CGCompatContext& c, CGFloat x, CGFloat y) {
    return CGPointApplyAffineTransform(CGPointMake(x, y), c.mState.ctm);
}

// A closed last subpath counts as having no current point, so the next line-to or curve-to starts
// a fresh subpath instead of extending the closed one.
bool HasCurrentPoint(const CGCompatContext& c) {
    return !c.mPath.empty() && !c.mPath.back().closed && !c.mPath.back().points.empty();
}

} // namespace

extern "C" {

void CGContextBeginPath(CGContextRef context) {
    if (CGCompatContext* c = compat::ContextOf(context)) c->mPath.clear();
}

void CGContextMoveToPoint(CGContextRef context, CGFloat x, CGFloat y) {
    CGCompatContext* c = compat::ContextOf(context);
    if (c == nullptr) return;
    // Consecutive move-tos collapse into one subpath: move(0,0) then move(5,5) leaves the single
    // subpath [(5,5)].
    if (!c->mPath.empty() && !c->mPath.back().closed && c->mPath.back().points.size() == 1)
        c->mPath.pop_back(); // a lone move-to draws nothing
    c->mPath.push_back({{Device(*c, x, y)}, false});
}

void CGContextAddLineToPoint(CGContextRef context, CGFloat x, CGFloat y) {
    CGCompatContext* c = compat::ContextOf(context);
    if (c == nullptr) return;
    // With no current point, a line-to only starts a subpath at its end point and adds no segment.
    if (!HasCurrentPoint(*c)) {
        CGContextMoveToPoint(context, x, y);
        return;
    }
    c->mPath.back().points.push_back(Device(*c, x, y));
}

void CGContextAddCurveToPoint(CGContextRef context, CGFloat cp1x, CGFloat cp1y, CGFloat cp2x,
                              CGFloat cp2y, CGFloat x, CGFloat y) {
    CGCompatContext* c = compat::ContextOf(context);
    if (c == nullptr) return;
    // With no current point, the curve starts at its first control point, so p0 equals p1 for the
    // weights below.
    if (!HasCurrentPoint(*c)) CGContextMoveToPoint(context, cp1x, cp1y);
    CGPoint p0 = c->mPath.back().points.back();
    CGPoint p1 = Device(*c, cp1x, cp1y);
    CGPoint p2 = Device(*c, cp2x, cp2y);
    CGPoint p3 = Device(*c, x, y);
    // Steps start at 1 because the point at t = 0 is already the path's last point, and at t = 1
    // the weights are 0,0,0,1, so the last point pushed is exactly p3. At t = 0.5 the weights are
    // 1/8, 3/8, 3/8, 1/8.
    for (int i = 1; i <= kCurveSteps; ++i) {
        CGFloat t = static_cast<CGFloat>(i) / kCurveSteps;
        CGFloat u = 1 - t;
        CGFloat a = u * u * u, b = 3 * u * u * t, d = 3 * u * t * t, e = t * t * t;
        c->mPath.back().points.push_back(CGPointMake(a * p0.x + b * p1.x + d * p2.x + e * p3.x,
                                                     a * p0.y + b * p1.y + d * p2.y + e * p3.y));
    }
}

// Closing only sets the flag and adds no point; stroke draws the closing segment itself and fill
// treats every polygon as closed.
void CGContextClosePath(CGContextRef context) {
    CGCompatContext* c = compat::ContextOf(context);
    if (c != nullptr && HasCurrentPoint(*c)) c->mPath.back().closed = true;
}

// Four corners joined and closed; a zero width or height still adds a degenerate four-point
// subpath.
void CGContextAddRect(CGContextRef context, CGRect r) {
    CGContextMoveToPoint(context, r.origin.x, r.origin.y);
    CGContextAddLineToPoint(context, r.origin.x + r.size.width, r.origin.y);
    CGContextAddLineToPoint(context, r.origin.x + r.size.width, r.origin.y + r.size.height);
    CGContextAddLineToPoint(context, r.origin.x, r.origin.y + r.size.height);
    CGContextClosePath(context);
}

// Starts at the rightmost point and adds one quarter-arc cubic per quadrant, through (cx, cy+ry),
// the left point and (cx, cy-ry), back to the start. For rect (0,0,20,10): rx=10, ry=5, centre
// (10,5), kx≈5.52, ky≈2.76, start (20,5); the subpath ends with 65 points.
void CGContextAddEllipseInRect(CGContextRef context, CGRect r) {
    CGFloat rx = r.size.width / 2, ry = r.size.height / 2;
    CGFloat cx = r.origin.x + rx, cy = r.origin.y + ry;
    CGFloat kx = rx * kQuarter, ky = ry * kQuarter;
    CGContextMoveToPoint(context, cx + rx, cy);
    CGContextAddCurveToPoint(context, cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry);
    CGContextAddCurveToPoint(context, cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy);
    CGContextAddCurveToPoint(context, cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry);
    CGContextAddCurveToPoint(context, cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy);
    CGContextClosePath(context);
}

void CGContextFillPath(CGContextRef context) {
    CGCompatContext* c = compat::ContextOf(context);
    if (c == nullptr) return;
    compat::PolygonRasterizer rasterizer;
    // Subpaths with fewer than three points enclose no area and are skipped; the path is still
    // cleared afterwards.
    for (const CGCompatContext::Subpath& s : c->mPath)
        if (s.points.size() >= 3) rasterizer.AddPolygon(s.points);
    uint8_t rgb[3];
    CGCompatContext::Bytes(c->mState.fill, rgb);
    rasterizer.Fill(*c, rgb, c->mState.fill[3], c->mState.antialias);
    c->mPath.clear();
}

void CGContextStrokePath(CGContextRef context) {
    CGCompatContext* c = compat::ContextOf(context);
    if (c == nullptr) return;
    const CGAffineTransform& m = c->mState.ctm;
    // Points are already in device space, so the user width is scaled by the square root of the
    // CTM's absolute determinant. A CTM scaling x by 2 and y by 3 turns width 1 into sqrt(6) ≈
    // 2.45 device pixels, the same in every direction.
    CGFloat width = c->mState.lineWidth * std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
    compat::PolygonRasterizer rasterizer;
    for (const CGCompatContext::Subpath& s : c->mPath) {
        size_t n = s.points.size();
        for (size_t i = 0; i + 1 < n; ++i)
            rasterizer.AddStrokedSegment(s.points[i], s.points[i + 1], width);
        // A closed subpath gets its closing segment from the last point back to the first.
        if (s.closed && n >= 2) rasterizer.AddStrokedSegment(s.points[n - 1], s.points[0], width);
    }
    uint8_t rgb[3];
    CGCompatContext::Bytes(c->mState.stroke, rgb);
    rasterizer.Fill(*c, rgb, c->mState.stroke[3], c->mState.antialias);
    c->mPath.clear();
}

void CGContextSetLineWidth(CGContextRef context, CGFloat width) {
    // Negative widths are stored as 0.
    if (CGCompatContext* c = compat::ContextOf(context))
        c->mState.lineWidth = std::max<CGFloat>(0, width);
}

void CGContextSetRGBStrokeColor(CGContextRef context, CGFloat red, CGFloat green, CGFloat blue,
                                CGFloat alpha) {
    if (CGCompatContext* c = compat::ContextOf(context))
        CGCompatContext::SetComponents(c->mState.stroke, red, green, blue, alpha);
}

// The colour's first four components are used as red, green, blue and alpha; a null component
// pointer leaves the stroke colour unchanged.
void CGContextSetStrokeColorWithColor(CGContextRef context, CGColorRef color) {
    const CGFloat* v = CGColorGetComponents(color);
    if (v != nullptr) CGContextSetRGBStrokeColor(context, v[0], v[1], v[2], v[3]);
}

} // extern "C"
