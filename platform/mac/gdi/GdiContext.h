#pragma once
// The record behind a GdiContext handle. Records are pooled (GdiPools):
// a record taken from the pool is zeroed, one given back has pooled set.
#include "platform/mac/gdi/Gdi.h"

#include <CoreGraphics/CoreGraphics.h>

struct GdiContext {
    CGContextRef cg;
    void* pixelMemory; // memory contexts: the block holding the pixels; else null
    void* pixels;      // the first pixel, 64-byte aligned inside pixelMemory
    GdiObject* pen;
    GdiObject* brush;
    GdiObject* font;
    uint32_t textColour;
    uint32_t bkColour;
    int32_t bkMode;
    float positionX; // current position for line drawing
    float positionY;
    bool pooled;
    GdiContext* poolNext;
    CGColorRef textCGColour; // the text colour at alpha 1; null until a colour is set
};

// The record behind a handle, null for null or a pooled record.
inline GdiContext* GdiValidContext(GdiContext* context) {
    return context != nullptr && !context->pooled ? context : nullptr;
}

// The CoreGraphics rect between the edges left..right and top..bottom; the
// width and height are taken in floating point, where any difference of two
// ints fits.
inline CGRect GdiEdgesRect(CGFloat left, CGFloat top, CGFloat right, CGFloat bottom) {
    return CGRectMake(left, top, right - left, bottom - top);
}
