// Bitmap objects and copies between contexts, which the program itself
// does not use.
#include "platform/mac/gdi/GdiContext.h"
#include "platform/mac/gdi/GdiObject.h"
#include "platform/mac/gdi/GdiPools.h"

#include <algorithm>
#include <vector>

namespace {

// Draws image into (x, y, w, h) of the y-down user space: CoreGraphics
// puts an image's top row at the rect's maximum y, so flip around the rect.
void DrawFlipped(CGContextRef cg, CGImageRef image, CGFloat x, CGFloat y, CGFloat w, CGFloat h,
                 bool smooth) {
    // Saving and restoring the state undoes the flip and the interpolation setting after the draw.
    CGContextSaveGState(cg);
    CGContextTranslateCTM(cg, x, y + h);
    CGContextScaleCTM(cg, 1, -1);
    // smooth false selects no interpolation, so scaled pixels stay hard-edged.
    CGContextSetInterpolationQuality(cg, smooth ? kCGInterpolationDefault : kCGInterpolationNone);
    CGContextDrawImage(cg, CGRectMake(0, 0, w, h), image);
    CGContextRestoreGState(cg);
}

} // namespace

GdiObject* GdiCreateBitmap(const uint32_t* pixels, int w, int h) {
    // Each side is limited to 0x4000, which keeps w * h * 4 far from overflow.
    if (pixels == nullptr || w < 1 || h < 1 || w > 0x4000 || h > 0x4000) return nullptr;
    // Premultiplied copy in memory order B, G, R, A.
    std::vector<uint32_t> premultiplied(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (size_t i = 0; i < premultiplied.size(); ++i) {
        uint32_t p = pixels[i];
        // The input is read with alpha in the top byte.
        uint32_t a = p >> 24;
        // Each channel is scaled by alpha with rounding: a channel of 255 at alpha 128 gives
        // (32640 + 127) / 255 = 128.
        auto scale = [a](uint32_t c) { return (c * a + 127) / 255; };
        premultiplied[i] =
            a << 24 | scale((p >> 16) & 0xFF) << 16 | scale((p >> 8) & 0xFF) << 8 | scale(p & 0xFF);
    }
    CGContextRef cg =
        CGBitmapContextCreate(premultiplied.data(), static_cast<size_t>(w), static_cast<size_t>(h),
                              8, static_cast<size_t>(w) * 4, GdiDisplayColorSpace(),
                              kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
    CGImageRef image = CGBitmapContextCreateImage(cg);
    // The bitmap context is released here, and only the image is kept in the object.
    CGContextRelease(cg);
    GdiObject* o = image == nullptr ? nullptr : GdiPools::TakeObject();
    if (o == nullptr) {
        CGImageRelease(image);
        return nullptr;
    }
    o->type = GDI_OBJ_BITMAP;
    o->image = image;
    // Destroy releases the image only when this flag is not 0.
    o->width = 1; // owned
    return o;
}

bool GdiGetBitmapSize(GdiObject* bitmap, int* w, int* h) {
    GdiObject* o = bitmap == nullptr ? nullptr : GdiValidObject(bitmap);
    // Non-bitmap objects and bitmaps without an image leave w and h untouched and return false.
    if (o == nullptr || o->type != GDI_OBJ_BITMAP || o->image == nullptr) return false;
    if (w != nullptr) *w = static_cast<int>(CGImageGetWidth(o->image));
    if (h != nullptr) *h = static_cast<int>(CGImageGetHeight(o->image));
    return true;
}

void GdiDrawBitmap(GdiContext* context, GdiObject* bitmap, const GdiRect* rect) {
    GdiContext* c = GdiValidContext(context);
    GdiObject* o = bitmap == nullptr ? nullptr : GdiValidObject(bitmap);
    if (c == nullptr || o == nullptr || o->type != GDI_OBJ_BITMAP || rect == nullptr) return;
    CGRect r = GdiEdgesRect(rect->left, rect->top, rect->right, rect->bottom);
    // Bitmaps are always drawn with interpolation, scaled into the whole rect.
    DrawFlipped(c->cg, o->image, r.origin.x, r.origin.y, r.size.width, r.size.height, true);
}

void GdiStretchCopy(GdiContext* destination, int dx, int dy, int dw, int dh, GdiContext* source,
                    int sx, int sy, int sw, int sh, bool smooth) {
    GdiContext* d = GdiValidContext(destination);
    GdiContext* s = GdiValidContext(source);
    // Empty or negative sizes on either side draw nothing.
    if (d == nullptr || s == nullptr || dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
    // Clip the source area to the source's pixels; the destination follows.
    double sx0 = sx, sy0 = sy, sx1 = double(sx) + sw, sy1 = double(sy) + sh;
    double w = static_cast<double>(CGBitmapContextGetWidth(s->cg));
    double h = static_cast<double>(CGBitmapContextGetHeight(s->cg));
    double cx0 = std::max(0.0, sx0), cy0 = std::max(0.0, sy0), cx1 = std::min(w, sx1),
           cy1 = std::min(h, sy1);
    // A source area lying wholly outside the source pixels draws nothing.
    if (cx0 >= cx1 || cy0 >= cy1) return;
    // Clipped edges shift the destination by the same scale: sx -10, sw 20, dw 40, source width
    // 100 give scaleX 2 and a clipped span of 0..10, drawn at dx + 20 and 20 wide.
    double scaleX = dw / double(sw), scaleY = dh / double(sh);
    CGImageRef all = CGBitmapContextCreateImage(s->cg);
    // The crop is taken in the image's own coordinates, so the top-left is (0, 0), like the y-down
    // space.
    CGImageRef part = CGImageCreateWithImageInRect(all, CGRectMake(cx0, cy0, cx1 - cx0, cy1 - cy0));
    CGImageRelease(all);
    if (part == nullptr) return;
    DrawFlipped(d->cg, part, dx + (cx0 - sx0) * scaleX, dy + (cy0 - sy0) * scaleY,
                (cx1 - cx0) * scaleX, (cy1 - cy0) * scaleY, smooth);
    CGImageRelease(part);
}
