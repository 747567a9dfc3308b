#pragma once
// Paths built of rectangles (what text frames are laid out in).
#include <CoreGraphics/CGGeometry.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef const struct CGCompatPath* CGPathRef;
typedef struct CGCompatPath* CGMutablePathRef;

CFTypeID CGPathGetTypeID(void);
CGMutablePathRef CGPathCreateMutable(void);
// Adds the rectangle, transformed by m when m is not null.
void CGPathAddRect(CGMutablePathRef path, const CGAffineTransform* m, CGRect rect);
// The smallest rectangle holding every added rectangle; a zero rect when empty.
CGRect CGPathGetBoundingBox(CGPathRef path);
void CGPathRelease(CGPathRef path);

#ifdef __cplusplus
}
#endif
