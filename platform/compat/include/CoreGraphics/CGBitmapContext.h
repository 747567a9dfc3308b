#pragma once
// Contexts drawing into caller memory: 8 bits per component, 32 bits per
// pixel, rows top row first.
#include <CoreGraphics/CGContext.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t CGBitmapInfo;
enum {
    kCGImageAlphaNone = 0,
    kCGImageAlphaPremultipliedLast = 1,
    kCGImageAlphaPremultipliedFirst = 2,
    kCGImageAlphaLast = 3,
    kCGImageAlphaFirst = 4,
    kCGImageAlphaNoneSkipLast = 5,
    kCGImageAlphaNoneSkipFirst = 6,
};
enum {
    kCGBitmapAlphaInfoMask = 0x1F,
    kCGBitmapByteOrderMask = 0x7000,
    kCGBitmapByteOrderDefault = 0,
    kCGBitmapByteOrder32Little = 0x2000,
    kCGBitmapByteOrder32Big = 0x4000,
};

// A new context over width x height pixels at data, bytesPerRow apart. The
// stand-in draws into 32-bit pixels only: bitsPerComponent 8 and, as the
// alpha info, premultiplied or skipped alpha first or last, in big
// (default) or little 32-bit byte order. Null for a null data pointer,
// sizes below 1, rows shorter than 4 x width bytes, a null or non-RGB space
// or any other layout.
CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
                                   size_t bytesPerRow, CGColorSpaceRef space,
                                   CGBitmapInfo bitmapInfo);
void* CGBitmapContextGetData(CGContextRef context);
size_t CGBitmapContextGetWidth(CGContextRef context);
size_t CGBitmapContextGetHeight(CGContextRef context);
size_t CGBitmapContextGetBytesPerRow(CGContextRef context);
CGBitmapInfo CGBitmapContextGetBitmapInfo(CGContextRef context);

#ifdef __cplusplus
}
#endif
