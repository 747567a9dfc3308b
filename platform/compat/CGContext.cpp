/*
 * Implements the bitmap drawing context. It draws straight into memory the caller owns;
 * destruction only releases the colour space. Creation validates the buffer and bitmap-info flags
 * and turns the pixel layout into one byte offset per channel. The graphics state (CTM, clip,
 * colours, antialias flag) lives in mState, and Save/Restore push and pop whole copies of it on
 * mSaved. Clipping and filling map a user-space rect through the CTM to its device bounding box
 * and intersect it with the clip. The fill then stores the colour directly or blends it per pixel
 * by fractional coverage.
 */
#include "platform/compat/CGCompatContext.h"

#include <CoreGraphics/CGImage.h>

#include <algorithm>
#include <cmath>
#include <new>

// Retains the space, which the destructor releases. The initial state has an identity CTM, a clip
// covering the whole bitmap, opaque black fill and stroke, line width 1 and antialiasing on.
CGCompatContext::CGCompatContext(uint8_t* data, int width, int height, size_t rowBytes,
                                 CGColorSpaceRef space, CGBitmapInfo info, const int offsets[4],
                                 bool premultiplied)
    : CFObject(compat::kTypeContext, false), mData(data), mWidth(width), mHeight(height),
      mRowBytes(rowBytes), mSpace(CGColorSpaceRetain(space)), mInfo(info),
      mPremultiplied(premultiplied) {
    std::copy(offsets, offsets + 4, mOffset);
    mState.ctm = CGAffineTransformIdentity;
    mState.clipX0 = 0;
    mState.clipY0 = 0;
    mState.clipX1 = width;
    mState.clipY1 = height;
    mState.fill[0] = mState.fill[1] = mState.fill[2] = 0;
    mState.fill[3] = 1;
    std::copy(mState.fill, mState.fill + 4, mState.stroke);
    mState.lineWidth = 1;
    mState.antialias = true;
    mState.interpolation = kCGInterpolationDefault;
    mTextMatrix = CGAffineTransformIdentity;
    mTextPosition = CGPointMake(0, 0);
}

CGCompatContext::~CGCompatContext() {
    CGColorSpaceRelease(mSpace);
}

CGCompatContext::PixelBox CGCompatContext::ClipBox() const {
    // The index of the first pixel whose centre i + 0.5 is at or past the edge: an edge of 2.3
    // gives ceil(1.8) = 2, and an edge of 2.6 gives 3. Applied to the upper edges, it gives the
    // first excluded pixel.
    auto first = [](CGFloat edge) { return static_cast<int>(std::ceil(edge - 0.5)); };
    PixelBox box;
    // Bound keeps the edge within [-1, width + 1] before the int cast, and the max and min then
    // pull the box into the bitmap.
    box.x0 = std::max(0, first(compat::Bound(mState.clipX0, -1, mWidth + 1)));
    box.y0 = std::max(0, first(compat::Bound(mState.clipY0, -1, mHeight + 1)));
    box.x1 = std::min(mWidth, first(compat::Bound(mState.clipX1, -1, mWidth + 1)));
    box.y1 = std::min(mHeight, first(compat::Bound(mState.clipY1, -1, mHeight + 1)));
    return box;
}

void CGCompatContext::Blend(int x, int y, const uint8_t rgb[3], unsigned weight) {
    // Device row y lives in memory row height - 1 - y, with 4 bytes per pixel.
    uint8_t* p =
        mData + static_cast<size_t>(mHeight - 1 - y) * mRowBytes + static_cast<size_t>(x) * 4;
    // A full weight overwrites the colour bytes, and sets alpha to opaque only when the layout
    // keeps alpha.
    if (weight >= 255) {
        p[mOffset[0]] = rgb[0];
        p[mOffset[1]] = rgb[1];
        p[mOffset[2]] = rgb[2];
        if (mPremultiplied) p[mOffset[3]] = 255;
        return;
    }
    unsigned keep = 255 - weight;
    for (int c = 0; c < 3; ++c) {
        uint8_t& d = p[mOffset[c]];
        // Integer blend with +127 for rounding: colour 255 at weight 128 over 0 gives (32640 +
        // 127) / 255 = 128.
        d = static_cast<uint8_t>((rgb[c] * weight + d * keep + 127) / 255);
    }
    // Skipped-alpha layouts have offset -1 for alpha, so that byte is only touched when alpha is
    // kept.
    if (mPremultiplied) {
        uint8_t& a = p[mOffset[3]];
        a = static_cast<uint8_t>((255 * weight + a * keep + 127) / 255);
    }
}

void CGCompatContext::Read(int x, int y, uint8_t rgba[4]) const {
    const uint8_t* p =
        mData + static_cast<size_t>(mHeight - 1 - y) * mRowBytes + static_cast<size_t>(x) * 4;
    // Skipped-alpha layouts read as opaque.
    unsigned a = mPremultiplied ? p[mOffset[3]] : 255;
    for (int c = 0; c < 3; ++c)
        rgba[c] =
            static_cast<uint8_t>(a == 255 ? p[mOffset[c]]
                                 : a == 0 ? 0
                                          : std::min(255u, (p[mOffset[c]] * 255 + a / 2) / a));
    rgba[3] = static_cast<uint8_t>(a);
}

void CGCompatContext::SetComponents(CGFloat target[4], CGFloat red, CGFloat green, CGFloat blue,
                                    CGFloat alpha) {
    CGFloat v[4] = {red, green, blue, alpha};
    for (int i = 0; i < 4; ++i) target[i] = std::min<CGFloat>(1, std::max<CGFloat>(0, v[i]));
}

void CGCompatContext::Bytes(const CGFloat components[4], uint8_t rgb[3]) {
    // Expects components already clamped by SetComponents: 0.5 becomes lround(127.5) = 128.
    for (int i = 0; i < 3; ++i) rgb[i] = static_cast<uint8_t>(std::lround(components[i] * 255));
}

namespace compat {

CGCompatContext* ContextOf(CGContextRef context) {
    return CheckedMutable<CGCompatContext>(context, kTypeContext);
}

} // namespace compat

namespace {

// Byte offsets of red, green, blue and alpha for a 32-bit layout; false for
// a layout the stand-in does not draw.
bool LayoutOf(CGBitmapInfo info, int offsets[4], bool& premultiplied) {
    // Only 8-bit, 32-bit layouts with an alpha or skip byte are accepted.
    CGBitmapInfo alpha = info & kCGBitmapAlphaInfoMask;
    CGBitmapInfo order = info & kCGBitmapByteOrderMask;
    // Any flag outside the alpha and byte-order masks rejects the layout.
    if ((info & ~(kCGBitmapAlphaInfoMask | kCGBitmapByteOrderMask)) != 0) return false;
    bool first;
    switch (alpha) {
    case kCGImageAlphaPremultipliedFirst:
    case kCGImageAlphaNoneSkipFirst:
        first = true;
        break;
    case kCGImageAlphaPremultipliedLast:
    case kCGImageAlphaNoneSkipLast:
        first = false;
        break;
    default:
        return false;
    }
    premultiplied =
        alpha == kCGImageAlphaPremultipliedFirst || alpha == kCGImageAlphaPremultipliedLast;
    // Big-endian (the default) order in memory: A R G B or R G B A.
    int big[4] = {first ? 1 : 0, first ? 2 : 1, first ? 3 : 2, first ? 0 : 3};
    if (order == kCGBitmapByteOrderDefault || order == kCGBitmapByteOrder32Big) {
        std::copy(big, big + 4, offsets);
    } else if (order == kCGBitmapByteOrder32Little) {
        // Little-endian reverses the bytes of each 32-bit word. For example, premultiplied-first
        // becomes blue 0, green 1, red 2, alpha 3.
        for (int i = 0; i < 4; ++i) offsets[i] = 3 - big[i];
    } else {
        return false;
    }
    // -1 tells Blend and Read to leave the skipped byte alone.
    if (!premultiplied) offsets[3] = -1;
    return true;
}

void DeviceBox(const CGCompatContext& ctx, CGRect rect, CGFloat& x0, CGFloat& y0, CGFloat& x1,
               CGFloat& y1) {
    // All four corners are mapped, so that a rotated or flipped CTM still yields ordered bounds.
    // With a y scale of -1, user y from 0 to 10 becomes -10 to 0.
    CGPoint a = CGPointApplyAffineTransform(rect.origin, ctx.mState.ctm);
    CGPoint b = CGPointApplyAffineTransform(
        CGPointMake(rect.origin.x + rect.size.width, rect.origin.y + rect.size.height),
        ctx.mState.ctm);
    CGPoint c = CGPointApplyAffineTransform(
        CGPointMake(rect.origin.x + rect.size.width, rect.origin.y), ctx.mState.ctm);
    CGPoint d = CGPointApplyAffineTransform(
        CGPointMake(rect.origin.x, rect.origin.y + rect.size.height), ctx.mState.ctm);
    x0 = std::min({a.x, b.x, c.x, d.x});
    x1 = std::max({a.x, b.x, c.x, d.x});
    y0 = std::min({a.y, b.y, c.y, d.y});
    y1 = std::max({a.y, b.y, c.y, d.y});
}

// Fraction of the pixel span [p, p + 1) covered by [lo, hi).
CGFloat Overlap(int p, CGFloat lo, CGFloat hi) {
    // For p = 3 and the range [2.25, 3.5), the overlap is min(4, 3.5) - max(3, 2.25) = 0.5. Ranges
    // that miss the pixel give 0.
    return std::max<CGFloat>(0, std::min<CGFloat>(p + 1, hi) - std::max<CGFloat>(p, lo));
}

} // namespace

extern "C" {

CFTypeID CGContextGetTypeID(void) {
    return compat::kTypeContext;
}

CGContextRef CGContextRetain(CGContextRef context) {
    CFRetain(context);
    return context;
}

void CGContextRelease(CGContextRef context) {
    compat::ReleaseIfAny(context);
}

CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
                                   size_t bytesPerRow, CGColorSpaceRef space,
                                   CGBitmapInfo bitmapInfo) {
    int offsets[4];
    bool premultiplied = false;
    // Each row must hold 4 bytes per pixel, so a width of 100 needs at least 400 bytes per row.
    // The width and height limits keep the int casts exact.
    if (data == nullptr || width < 1 || height < 1 || width > 0x7fffffff || height > 0x7fffffff ||
        bitsPerComponent != 8 || bytesPerRow / 4 < width ||
        CGColorSpaceGetNumberOfComponents(space) != 3 ||
        !LayoutOf(bitmapInfo, offsets, premultiplied))
        return nullptr;
    // Like CoreGraphics, no context (not an exception) when memory runs out:
    // callers free what they prepared for it.
    return new (std::nothrow) CGCompatContext(static_cast<uint8_t*>(data), static_cast<int>(width),
                                              static_cast<int>(height), bytesPerRow, space,
                                              bitmapInfo, offsets, premultiplied);
}

void* CGBitmapContextGetData(CGContextRef context) {
    CGCompatContext* c = compat::ContextOf(context);
    return c == nullptr ? nullptr : c->mData;
}

size_t CGBitmapContextGetWidth(CGContextRef context) {
    CGCompatContext* c = compat::ContextOf(context);
    return c == nullptr ? 0 : static_cast<size_t>(c->mWidth);
}

size_t CGBitmapContextGetHeight(CGContextRef context) {
    CGCompatContext* c = compat::ContextOf(context);
    return c == nullptr ? 0 : static_cast<size_t>(c->mHeight);
}

size_t CGBitmapContextGetBytesPerRow(CGContextRef context) {
    CGCompatContext* c = compat::ContextOf(context);
    return c == nullptr ? 0 : c->mRowBytes;
}

CGBitmapInfo CGBitmapContextGetBitmapInfo(CGContextRef context) {
    CGCompatContext* c = compat::ContextOf(context);
    return c == nullptr ? 0 : c->mInfo;
}

void CGContextSaveGState(CGContextRef context) {
    // Only mState is saved. The path, text matrix and text position are left out.
    if (CGCompatContext* c = compat::ContextOf(context)) c->mSaved.push_back(c->mState);
}

void CGContextRestoreGState(CGContextRef context) {
    CGCompatContext* c = compat::ContextOf(context);
    // A restore without a matching save does nothing.
    if (c == nullptr || c->mSaved.empty()) return;
    c->mState = c->mSaved.back();
    c->mSaved.pop_back();
}

void CGContextConcatCTM(CGContextRef context, CGAffineTransform transform) {
    if (CGCompatContext* c = compat::ContextOf(context))
        c->mState.ctm = CGAffineTransformConcat(transform, c->mState.ctm);
}

void CGContextTranslateCTM(CGContextRef context, CGFloat tx, CGFloat ty) {
    CGContextConcatCTM(context, CGAffineTransformMake(1, 0, 0, 1, tx, ty));
}

void CGContextScaleCTM(CGContextRef context, CGFloat sx, CGFloat sy) {
    CGContextConcatCTM(context, CGAffineTransformMake(sx, 0, 0, sy, 0, 0));
}

CGAffineTransform CGContextGetCTM(CGContextRef context) {
    CGCompatContext* c = compat::ContextOf(context);
    return c == nullptr ? CGAffineTransformIdentity : c->mState.ctm;
}

void CGContextClipToRect(CGContextRef context, CGRect rect) {
    CGCompatContext* c = compat::ContextOf(context);
    if (c == nullptr) return;
    CGFloat x0, y0, x1, y1;
    DeviceBox(*c, rect, x0, y0, x1, y1);
    // Only the device bounding box of the rect is intersected, so a rotated rect clips to its box.
    // The result may become empty (x1 <= x0), and ClipBox then covers no pixels.
    c->mState.clipX0 = std::max(c->mState.clipX0, x0);
    c->mState.clipY0 = std::max(c->mState.clipY0, y0);
    c->mState.clipX1 = std::min(c->mState.clipX1, x1);
    c->mState.clipY1 = std::min(c->mState.clipY1, y1);
}

CGRect CGContextGetClipBoundingBox(CGContextRef context) {
    CGCompatContext* c = compat::ContextOf(context);
    if (c == nullptr) return CGRectMake(0, 0, 0, 0);
    const CGCompatContext::State& s = c->mState;
    if (s.clipX1 <= s.clipX0 || s.clipY1 <= s.clipY0) return CGRectMake(0, 0, 0, 0);
    // Back to user space through the inverse of the CTM.
    if (s.ctm.a * s.ctm.d - s.ctm.b * s.ctm.c == 0) return CGRectMake(0, 0, 0, 0);
    // Maps two opposite clip corners back to user space and orders them. With a CTM that scales by
    // 2, a device clip from 0 to 200 gives 0 to 100.
    CGAffineTransform inv = CGAffineTransformInvert(s.ctm);
    CGPoint p = CGPointApplyAffineTransform(CGPointMake(s.clipX0, s.clipY0), inv);
    CGPoint q = CGPointApplyAffineTransform(CGPointMake(s.clipX1, s.clipY1), inv);
    return CGRectMake(std::min(p.x, q.x), std::min(p.y, q.y), std::fabs(q.x - p.x),
                      std::fabs(q.y - p.y));
}

void CGContextSetRGBFillColor(CGContextRef context, CGFloat red, CGFloat green, CGFloat blue,
                              CGFloat alpha) {
    CGCompatContext* c = compat::ContextOf(context);
    if (c == nullptr) return;
    CGCompatContext::SetComponents(c->mState.fill, red, green, blue, alpha);
}

void CGContextSetFillColorWithColor(CGContextRef context, CGColorRef color) {
    // A reference that is not a colour gives null here, which leaves the fill unchanged.
    const CGFloat* v = CGColorGetComponents(color);
    if (v != nullptr) CGContextSetRGBFillColor(context, v[0], v[1], v[2], v[3]);
}

void CGContextFillRect(CGContextRef context, CGRect rect) {
    CGCompatContext* c = compat::ContextOf(context);
    if (c == nullptr) return;
    CGFloat x0, y0, x1, y1;
    DeviceBox(*c, rect, x0, y0, x1, y1);
    CGCompatContext::PixelBox box = c->ClipBox();
    // Floor and ceil take in every pixel the rect touches even partly, intersected with the clip's
    // pixels.
    int px0 = std::max(box.x0, static_cast<int>(std::floor(compat::Bound(x0, -1, c->mWidth + 1))));
    int px1 = std::min(box.x1, static_cast<int>(std::ceil(compat::Bound(x1, -1, c->mWidth + 1))));
    int py0 = std::max(box.y0, static_cast<int>(std::floor(compat::Bound(y0, -1, c->mHeight + 1))));
    int py1 = std::min(box.y1, static_cast<int>(std::ceil(compat::Bound(y1, -1, c->mHeight + 1))));
    uint8_t rgb[3];
    CGCompatContext::Bytes(c->mState.fill, rgb);
    CGFloat alpha = c->mState.fill[3];
    // Fast path: an opaque fill of whole pixels stores the colour.
    if (alpha == 1 && x0 == std::floor(x0) && x1 == std::floor(x1) && y0 == std::floor(y0) &&
        y1 == std::floor(y1)) {
        for (int y = py0; y < py1; ++y) {
            uint8_t* row = c->mData + static_cast<size_t>(c->mHeight - 1 - y) * c->mRowBytes;
            for (int x = px0; x < px1; ++x) {
                uint8_t* p = row + static_cast<size_t>(x) * 4;
                p[c->mOffset[0]] = rgb[0];
                p[c->mOffset[1]] = rgb[1];
                p[c->mOffset[2]] = rgb[2];
                if (c->mPremultiplied) p[c->mOffset[3]] = 255;
            }
        }
        return;
    }
    for (int y = py0; y < py1; ++y) {
        // Coverage is the product of the row and column overlaps. Without antialiasing, a pixel
        // counts fully only when its centre lies inside: from 0.4 to 1.4, pixel 0 is in and pixel
        // 1 is out.
        CGFloat cy = c->mState.antialias ? Overlap(y, y0, y1) : (y + 0.5 >= y0 && y + 0.5 < y1);
        for (int x = px0; x < px1; ++x) {
            CGFloat cx = c->mState.antialias ? Overlap(x, x0, x1) : (x + 0.5 >= x0 && x + 0.5 < x1);
            // A column half covered at alpha 1 gives 0.5 * 255 + 0.5, which truncates to 128. A
            // weight of 0 skips the pixel.
            unsigned weight = static_cast<unsigned>(cx * cy * alpha * 255 + 0.5);
            if (weight != 0) c->Blend(x, y, rgb, weight);
        }
    }
}

void CGContextSetShouldAntialias(CGContextRef context, bool shouldAntialias) {
    // The flag is part of the saved state, so a restore brings back the earlier setting.
    if (CGCompatContext* c = compat::ContextOf(context)) c->mState.antialias = shouldAntialias;
}

void CGContextSetTextMatrix(CGContextRef context, CGAffineTransform t) {
    // The text matrix sits outside mState, so save and restore leave it unchanged.
    if (CGCompatContext* c = compat::ContextOf(context)) c->mTextMatrix = t;
}

CGAffineTransform CGContextGetTextMatrix(CGContextRef context) {
    CGCompatContext* c = compat::ContextOf(context);
    return c == nullptr ? CGAffineTransformIdentity : c->mTextMatrix;
}

void CGContextSetTextPosition(CGContextRef context, CGFloat x, CGFloat y) {
    if (CGCompatContext* c = compat::ContextOf(context)) c->mTextPosition = CGPointMake(x, y);
}

CGPoint CGContextGetTextPosition(CGContextRef context) {
    CGCompatContext* c = compat::ContextOf(context);
    return c == nullptr ? CGPointMake(0, 0) : c->mTextPosition;
}

} // extern "C"
