#pragma once
// Drawing contexts. User space maps to device space (pixels, origin at the
// bottom-left, y up) through the current transform (CTM). The graphics
// state (CTM, clip, fill colour, antialiasing) is saved and restored as a
// stack; the text matrix and text position are not part of it.
// [one thread per context at a time]
#include <CoreGraphics/CGColor.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct CGCompatContext* CGContextRef;

CFTypeID CGContextGetTypeID(void);
CGContextRef CGContextRetain(CGContextRef context);
void CGContextRelease(CGContextRef context);

// A restore without a matching save does nothing.
void CGContextSaveGState(CGContextRef context);
void CGContextRestoreGState(CGContextRef context);

void CGContextTranslateCTM(CGContextRef context, CGFloat tx, CGFloat ty);
void CGContextScaleCTM(CGContextRef context, CGFloat sx, CGFloat sy);
void CGContextConcatCTM(CGContextRef context, CGAffineTransform transform);
CGAffineTransform CGContextGetCTM(CGContextRef context);

// Intersects the clip with the rectangle (transformed by the CTM; its
// device bounding box). A pixel is inside the clip when its centre is.
void CGContextClipToRect(CGContextRef context, CGRect rect);
// The clip in user space.
CGRect CGContextGetClipBoundingBox(CGContextRef context);

void CGContextSetFillColorWithColor(CGContextRef context, CGColorRef color);
void CGContextSetRGBFillColor(CGContextRef context, CGFloat red, CGFloat green, CGFloat blue,
                              CGFloat alpha);
// With antialiasing (the default) partly covered pixels at the edges are
// blended by the covered fraction; without, a pixel is filled when its
// centre lies inside.
void CGContextFillRect(CGContextRef context, CGRect rect);
void CGContextSetShouldAntialias(CGContextRef context, bool shouldAntialias);

// Paths: points are taken through the CTM when added. Curves are cubic
// Béziers; an ellipse is four of them. Filling uses the nonzero winding
// rule; stroking draws each segment at the line width with square ends
// (which close the corners of thin lines; there are no other joins). Both
// empty the path. Stroke colour and line width (default
// black and 1) belong to the graphics state.
void CGContextBeginPath(CGContextRef context);
void CGContextMoveToPoint(CGContextRef context, CGFloat x, CGFloat y);
// Without a current point, starts a subpath there.
void CGContextAddLineToPoint(CGContextRef context, CGFloat x, CGFloat y);
void CGContextAddCurveToPoint(CGContextRef context, CGFloat cp1x, CGFloat cp1y, CGFloat cp2x,
                              CGFloat cp2y, CGFloat x, CGFloat y);
void CGContextClosePath(CGContextRef context);
void CGContextAddRect(CGContextRef context, CGRect rect);
void CGContextAddEllipseInRect(CGContextRef context, CGRect rect);
void CGContextFillPath(CGContextRef context);
void CGContextStrokePath(CGContextRef context);
void CGContextSetLineWidth(CGContextRef context, CGFloat width);
void CGContextSetStrokeColorWithColor(CGContextRef context, CGColorRef color);
void CGContextSetRGBStrokeColor(CGContextRef context, CGFloat red, CGFloat green, CGFloat blue,
                                CGFloat alpha);

void CGContextSetTextMatrix(CGContextRef context, CGAffineTransform t);
CGAffineTransform CGContextGetTextMatrix(CGContextRef context);
void CGContextSetTextPosition(CGContextRef context, CGFloat x, CGFloat y);
CGPoint CGContextGetTextPosition(CGContextRef context);

#ifdef __cplusplus
}
#endif
