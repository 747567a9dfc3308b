#pragma once
// The bitmap context behind CGContextRef, shared with the text drawing of
// the CoreText stand-in. Device space is in pixels with its origin at the
// bottom-left and y up; device row y is memory row (height - 1 - y).
#include "platform/compat/CFRuntime.h"

#include <CoreGraphics/CGBitmapContext.h>

#include <cstdint>
#include <vector>

struct CGCompatContext : compat::CFObject {
    struct State {
        CGAffineTransform ctm;
        // Clip in device space; a pixel is inside when its centre is.
        CGFloat clipX0, clipY0, clipX1, clipY1;
        CGFloat fill[4]; // red, green, blue, alpha, 0..1
        CGFloat stroke[4];
        CGFloat lineWidth; // user space
        bool antialias;
        int32_t interpolation; // CGInterpolationQuality
    };

    // A subpath in device space.
    struct Subpath {
        std::vector<CGPoint> points;
        bool closed;
    };

    // Integer device bounds of the pixels inside the clip: x0 <= x < x1,
    // y0 <= y < y1; empty when x0 >= x1 or y0 >= y1.
    struct PixelBox {
        int x0, y0, x1, y1;
    };

    CGCompatContext(uint8_t* data, int width, int height, size_t rowBytes, CGColorSpaceRef space,
                    CGBitmapInfo info, const int offsets[4], bool premultiplied);
    ~CGCompatContext() override;

    PixelBox ClipBox() const;
    // Stores red, green, blue, alpha clamped to 0..1.
    static void SetComponents(CGFloat target[4], CGFloat red, CGFloat green, CGFloat blue,
                              CGFloat alpha);
    // The 0..255 red, green and blue of 0..1 components.
    static void Bytes(const CGFloat components[4], uint8_t rgb[3]);
    // The straight red, green, blue and alpha of the pixel at device (x, y).
    void Read(int x, int y, uint8_t rgba[4]) const;
    // Blends the straight colour rgb (0..255) over the pixel at device (x, y)
    // with weight 0..255 (coverage times the colour's alpha); the caller
    // keeps (x, y) inside ClipBox().
    void Blend(int x, int y, const uint8_t rgb[3], unsigned weight);

    uint8_t* const mData;
    const int mWidth;
    const int mHeight;
    const size_t mRowBytes;
    const CGColorSpaceRef mSpace;
    const CGBitmapInfo mInfo;
    int mOffset[4];            // byte of red, green, blue, alpha in a pixel; alpha -1 when skipped
    const bool mPremultiplied; // alpha kept (premultiplied) rather than skipped

    State mState;
    std::vector<State> mSaved;
    CGAffineTransform mTextMatrix;
    CGPoint mTextPosition;
    std::vector<Subpath> mPath; // the current path; not part of the graphics state
};

namespace compat {

CGCompatContext* ContextOf(CGContextRef context);

// v held to [lo, hi] (NaN gives lo), so that device coordinates far beyond
// the int range can be rounded to pixel indexes.
inline CGFloat Bound(CGFloat v, CGFloat lo, CGFloat hi) {
    return v >= lo ? (v <= hi ? v : hi) : lo;
}

} // namespace compat
