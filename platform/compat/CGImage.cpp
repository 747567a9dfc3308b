/*
 * Images as owned straight-RGBA buffers that are copied out of a bitmap context, cropped, and
 * drawn back into a context. Drawing walks device pixels inside the clipped bounds of the
 * transformed rectangle. Each pixel centre goes back through the inverse CTM to a fraction of the
 * rectangle and then to image pixels. There it is sampled nearest or bilinear, according to the
 * interpolation quality, and blended with the sample's own alpha.
 */
#include "platform/compat/CGCompatContext.h"

#include <CoreGraphics/CGImage.h>

#include <algorithm>
#include <cmath>
#include <vector>

// Straight (not premultiplied) red, green, blue, alpha, rows top first.
struct CGCompatImage : compat::CFObject {
    // The buffer size is computed in size_t so width·height·4 cannot overflow int. Vector
    // construction zero-fills, so a new image is transparent black.
    CGCompatImage(int width, int height)
        : CFObject(compat::kTypeImage, false), mWidth(width), mHeight(height),
          mRgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {}
    // Does no bounds check; every caller clamps x and y first.
    const uint8_t* At(int x, int y) const {
        return mRgba.data() + (static_cast<size_t>(y) * mWidth + x) * 4;
    }

    const int mWidth;
    const int mHeight;
    std::vector<uint8_t> mRgba;
};

namespace {

const CGCompatImage* AsImage(CGImageRef image) {
    return compat::Checked<CGCompatImage>(image, compat::kTypeImage);
}

// The image sample at (u, v) in image pixels (pixel centres at +0.5),
// nearest or bilinear, edges clamped.
void Sample(const CGCompatImage& image, CGFloat u, CGFloat v, bool nearest, uint8_t out[4]) {
    // Floor picks the pixel whose cell holds the point, e.g. u = 3.9 gives column 3, clamped into
    // the image.
    if (nearest) {
        int x = std::min(image.mWidth - 1, std::max(0, static_cast<int>(std::floor(u))));
        int y = std::min(image.mHeight - 1, std::max(0, static_cast<int>(std::floor(v))));
        std::copy(image.At(x, y), image.At(x, y) + 4, out);
        return;
    }
    // Shifting by half a pixel puts pixel centres on integers, so x0 and x0+1 straddle the point.
    // u = 2.0 gives fx = 1.5, x0 = 1, tx = 0.5, an even mix of columns 1 and 2. Clamped neighbours
    // repeat the edge pixel.
    CGFloat fx = u - 0.5, fy = v - 0.5;
    int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    CGFloat tx = fx - x0, ty = fy - y0;
    auto clampX = [&](int x) { return std::min(image.mWidth - 1, std::max(0, x)); };
    auto clampY = [&](int y) { return std::min(image.mHeight - 1, std::max(0, y)); };
    const uint8_t* a = image.At(clampX(x0), clampY(y0));
    const uint8_t* b = image.At(clampX(x0 + 1), clampY(y0));
    const uint8_t* c = image.At(clampX(x0), clampY(y0 + 1));
    const uint8_t* d = image.At(clampX(x0 + 1), clampY(y0 + 1));
    for (int i = 0; i < 4; ++i) {
        CGFloat top = a[i] + (b[i] - a[i]) * tx;
        CGFloat bottom = c[i] + (d[i] - c[i]) * tx;
        // Adding 0.5 before truncation rounds to nearest; an interpolation between bytes stays
        // within 0..255.
        out[i] = static_cast<uint8_t>(top + (bottom - top) * ty + 0.5);
    }
}

} // namespace

extern "C" {

CFTypeID CGImageGetTypeID(void) {
    return compat::kTypeImage;
}

CGImageRef CGBitmapContextCreateImage(CGContextRef context) {
    CGCompatContext* c = compat::ContextOf(context);
    if (c == nullptr) return nullptr;
    CGCompatImage* image = new CGCompatImage(c->mWidth, c->mHeight);
    // Image row 0 is read from context row mHeight-1, flipping the rows to the top-first order the
    // image keeps.
    for (int row = 0; row < c->mHeight; ++row)
        for (int x = 0; x < c->mWidth; ++x)
            c->Read(x, c->mHeight - 1 - row,
                    &image->mRgba[(static_cast<size_t>(row) * c->mWidth + x) * 4]);
    return image;
}

CGImageRef CGImageCreateWithImageInRect(CGImageRef image, CGRect rect) {
    const CGCompatImage* i = AsImage(image);
    if (i == nullptr) return nullptr;
    // Edges are floored and ceiled so partly covered pixels are kept, then limited to the image.
    // An x of 1.5 with width 2 gives columns 1 to 4, three columns wide. An empty result returns
    // null.
    int x0 = std::max(0, static_cast<int>(std::floor(compat::Bound(rect.origin.x, -1, i->mWidth))));
    int y0 =
        std::max(0, static_cast<int>(std::floor(compat::Bound(rect.origin.y, -1, i->mHeight))));
    int x1 = std::min(
        i->mWidth,
        static_cast<int>(std::ceil(compat::Bound(rect.origin.x + rect.size.width, -1, i->mWidth))));
    int y1 = std::min(i->mHeight, static_cast<int>(std::ceil(compat::Bound(
                                      rect.origin.y + rect.size.height, -1, i->mHeight))));
    if (x0 >= x1 || y0 >= y1) return nullptr;
    CGCompatImage* part = new CGCompatImage(x1 - x0, y1 - y0);
    // Each row's span, columns x0 through x1-1, is copied in one call.
    for (int y = y0; y < y1; ++y)
        std::copy(i->At(x0, y), i->At(x1 - 1, y) + 4,
                  &part->mRgba[static_cast<size_t>(y - y0) * part->mWidth * 4]);
    return part;
}

size_t CGImageGetWidth(CGImageRef image) {
    const CGCompatImage* i = AsImage(image);
    return i == nullptr ? 0 : static_cast<size_t>(i->mWidth);
}

size_t CGImageGetHeight(CGImageRef image) {
    const CGCompatImage* i = AsImage(image);
    return i == nullptr ? 0 : static_cast<size_t>(i->mHeight);
}

CGImageRef CGImageRetain(CGImageRef image) {
    // Returns the same reference so a retain can be chained into an assignment.
    CFRetain(image);
    return image;
}

void CGImageRelease(CGImageRef image) {
    compat::ReleaseIfAny(image);
}

void CGContextSetInterpolationQuality(CGContextRef context, CGInterpolationQuality quality) {
    if (CGCompatContext* c = compat::ContextOf(context)) c->mState.interpolation = quality;
}

void CGContextDrawImage(CGContextRef context, CGRect rect, CGImageRef image) {
    CGCompatContext* c = compat::ContextOf(context);
    const CGCompatImage* i = AsImage(image);
    // Non-positive sizes return early, which also keeps the divisions by width and height below
    // from dividing by zero.
    if (c == nullptr || i == nullptr || rect.size.width <= 0 || rect.size.height <= 0) return;
    // Device pixel centre -> user point (inverse CTM) -> image pixel.
    const CGAffineTransform& m = c->mState.ctm;
    // A singular CTM maps the rectangle to no area and has no inverse.
    if (m.a * m.d - m.b * m.c == 0) return;
    CGAffineTransform inverse = CGAffineTransformInvert(m);
    CGPoint corners[4] = {
        rect.origin, CGPointMake(rect.origin.x + rect.size.width, rect.origin.y),
        CGPointMake(rect.origin.x, rect.origin.y + rect.size.height),
        CGPointMake(rect.origin.x + rect.size.width, rect.origin.y + rect.size.height)};
    // Bounds of all four transformed corners, so rotated or flipped rectangles are fully covered.
    CGFloat bx0 = INFINITY, by0 = INFINITY, bx1 = -INFINITY, by1 = -INFINITY;
    for (CGPoint& p : corners) {
        p = CGPointApplyAffineTransform(p, m);
        bx0 = std::min(bx0, p.x);
        by0 = std::min(by0, p.y);
        bx1 = std::max(bx1, p.x);
        by1 = std::max(by1, p.y);
    }
    // The pixel range is the bounding box snapped outward to whole pixels and cut to the clip box.
    CGCompatContext::PixelBox box = c->ClipBox();
    int x0 = std::max(box.x0, static_cast<int>(std::floor(compat::Bound(bx0, -1, c->mWidth + 1))));
    int y0 = std::max(box.y0, static_cast<int>(std::floor(compat::Bound(by0, -1, c->mHeight + 1))));
    int x1 = std::min(box.x1, static_cast<int>(std::ceil(compat::Bound(bx1, -1, c->mWidth + 1))));
    int y1 = std::min(box.y1, static_cast<int>(std::ceil(compat::Bound(by1, -1, c->mHeight + 1))));
    bool nearest = c->mState.interpolation == kCGInterpolationNone;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            CGPoint user = CGPointApplyAffineTransform(CGPointMake(x + 0.5, y + 0.5), inverse);
            // fv is measured down from the rectangle's top edge so image row 0 lands at the top.
            // For rect (0,0,100,50), user point (25,40) gives fu = 0.25 and fv = 0.2.
            CGFloat fu = (user.x - rect.origin.x) / rect.size.width;
            CGFloat fv = (rect.origin.y + rect.size.height - user.y) / rect.size.height;
            // Pixels whose centres fall outside the rectangle are skipped; for a rotated rectangle
            // the bounding box holds such pixels.
            if (fu < 0 || fu >= 1 || fv < 0 || fv >= 1) continue;
            uint8_t rgba[4];
            Sample(*i, fu * i->mWidth, fv * i->mHeight, nearest, rgba);
            // Fully transparent samples are skipped; the others blend using their own alpha.
            if (rgba[3] != 0) c->Blend(x, y, rgba, rgba[3]);
        }
    }
}

} // extern "C"
