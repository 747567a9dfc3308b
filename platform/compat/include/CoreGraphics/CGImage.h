#pragma once
// Images: immutable copies of pixels, drawn scaled into a rectangle.
#include <CoreGraphics/CGContext.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct CGCompatImage* CGImageRef;

typedef int32_t CGInterpolationQuality;
enum {
    kCGInterpolationDefault = 0,
    kCGInterpolationNone = 1, // nearest pixel
    kCGInterpolationLow = 2,  // bilinear, like the others
    kCGInterpolationHigh = 3,
    kCGInterpolationMedium = 4,
};

CFTypeID CGImageGetTypeID(void);
// A new image of a bitmap context's current pixels; null for null.
CGImageRef CGBitmapContextCreateImage(CGContextRef context);
// A new image of the part of image inside rect (image pixels, origin at the
// top-left; the rect is rounded outwards); null when that part is empty.
CGImageRef CGImageCreateWithImageInRect(CGImageRef image, CGRect rect);
size_t CGImageGetWidth(CGImageRef image);
size_t CGImageGetHeight(CGImageRef image);
CGImageRef CGImageRetain(CGImageRef image);
void CGImageRelease(CGImageRef image);

// Draws the image scaled into rect (user space; its top row at the rect's
// maximum y), blended by its alpha, inside the clip; a device pixel is
// drawn when its centre lies inside the rect. Bilinear unless the
// interpolation quality is kCGInterpolationNone.
void CGContextDrawImage(CGContextRef context, CGRect rect, CGImageRef image);
// Part of the graphics state.
void CGContextSetInterpolationQuality(CGContextRef context, CGInterpolationQuality quality);

#ifdef __cplusplus
}
#endif
