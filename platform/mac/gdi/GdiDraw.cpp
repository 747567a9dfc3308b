// The primitives of the interface that the program itself does not use:
// pens, brushes, shapes, lines, pixels and small queries.
#include "platform/mac/gdi/GdiContext.h"
#include "platform/mac/gdi/GdiObject.h"
#include "platform/mac/gdi/GdiPools.h"

#include <algorithm>
#include <cstring>

namespace {

// Stock null objects: static, width -1, ignored by GdiDeleteObject.
GdiObject gNullPen = {GDI_OBJ_PEN, 0, nullptr, -1, 0, false, nullptr, nullptr, nullptr, 0};
// Like the null pen, its null colour and negative width make Drawing reject it, so selecting it
// draws nothing.
GdiObject gNullBrush = {GDI_OBJ_BRUSH, 0, nullptr, -1, 0, false, nullptr, nullptr, nullptr, 0};

// The new record comes zeroed from the pool, so pooled is false, extraRefs is 0 and no font or
// image is set.
GdiObject* NewPaint(int type, float width, uint32_t colour, float alpha) {
    GdiObject* o = GdiPools::TakeObject();
    if (o == nullptr) return nullptr;
    o->type = type;
    o->width = width;
    o->colour = GdiMakeColor(colour, alpha);
    return o;
}

// The selected pen or brush when it draws, else null.
GdiObject* Drawing(GdiObject* slot) {
    GdiObject* o = slot == nullptr ? nullptr : GdiValidObject(slot);
    // Stock null objects fail here through their width of -1; a pen or brush whose colour could
    // not be made fails through its null colour.
    return o != nullptr && o->width >= 0 && o->colour != nullptr ? o : nullptr;
}

// Strokes with the pen a path that addPath(cg, 0.5) builds through pixel centres.
template <class AddPath> void Stroke(GdiContext* c, GdiObject* pen, AddPath addPath) {
    // A null pen skips the stroke entirely, but callers such as GdiLineTo still move the current
    // position.
    if (pen == nullptr) return;
    CGContextBeginPath(c->cg);
    // The 0.5 offset puts integer coordinates on pixel centres, so a 1-wide line covers one pixel
    // row instead of half-covering two.
    addPath(c->cg, 0.5);
    CGContextSetStrokeColorWithColor(c->cg, pen->colour);
    // Pen width 0 strokes 1 pixel wide, just as width 1 does.
    CGContextSetLineWidth(c->cg, std::max(1.0f, pen->width));
    CGContextStrokePath(c->cg);
}

// Fills with the selected brush the path that addPath(cg, 0) builds over
// whole pixels, then outlines it with the selected pen.
template <class AddPath> void FillAndStroke(GdiContext* context, AddPath addPath) {
    GdiContext* c = GdiValidContext(context);
    if (c == nullptr) return;
    // The fill runs first so that the outline is drawn over its edge.
    if (GdiObject* brush = Drawing(c->brush)) {
        CGContextBeginPath(c->cg);
        addPath(c->cg, 0.0);
        CGContextSetFillColorWithColor(c->cg, brush->colour);
        CGContextFillPath(c->cg);
    }
    Stroke(c, Drawing(c->pen), addPath);
}

} // namespace

GdiObject* GdiCreatePen(int width, uint32_t colour, float alpha) {
    // Negative widths are clamped to 0, because a negative width marks a stock null object that
    // Drawing refuses and GdiDeleteObject keeps.
    return NewPaint(GDI_OBJ_PEN, static_cast<float>(std::max(0, width)), colour, alpha);
}

GdiObject* GdiCreateSolidBrush(uint32_t colour, float alpha) {
    return NewPaint(GDI_OBJ_BRUSH, 0, colour, alpha);
}

GdiObject* GdiGetStockObject(int index) {
    if (index == GDI_STOCK_NULL_PEN) return &gNullPen;
    if (index == GDI_STOCK_NULL_BRUSH) return &gNullBrush;
    return nullptr;
}

GdiObject* GdiCreateFontIndirect(const GdiLogFont* f) {
    if (f == nullptr) return nullptr;
    // The buffer is one byte longer than faceName and zeroed, so an unterminated faceName still
    // yields a terminated string.
    char face[sizeof f->faceName + 1] = {};
    std::memcpy(face, f->faceName, sizeof f->faceName);
    return GdiCreateFont(f->height, f->width, f->escapement, f->orientation, f->weight, f->italic,
                         f->underline, f->strikeOut, f->charSet, f->outPrecision, f->clipPrecision,
                         f->quality, f->pitchAndFamily, face);
}

void GdiFillRect(GdiContext* context, const GdiRect* rect, GdiObject* brush) {
    GdiContext* c = GdiValidContext(context);
    GdiObject* b = Drawing(brush);
    if (c == nullptr || rect == nullptr || b == nullptr) return;
    // Saving and restoring keeps the brush's fill colour from staying set on the context.
    CGContextSaveGState(c->cg);
    CGContextSetFillColorWithColor(c->cg, b->colour);
    CGContextFillRect(c->cg, GdiEdgesRect(rect->left, rect->top, rect->right, rect->bottom));
    CGContextRestoreGState(c->cg);
}

void GdiRectangle(GdiContext* context, int left, int top, int right, int bottom) {
    FillAndStroke(context, [&](CGContextRef cg, CGFloat o) {
        // Edges are inset by o: for the stroke, left 0, right 10 becomes 0.5..9.5, which keeps the
        // pen inside the fill area of 0..10.
        CGContextAddRect(cg, GdiEdgesRect(left + o, top + o, right - o, bottom - o));
    });
}

void GdiEllipse(GdiContext* context, int left, int top, int right, int bottom) {
    FillAndStroke(context, [&](CGContextRef cg, CGFloat o) {
        CGContextAddEllipseInRect(cg, GdiEdgesRect(left + o, top + o, right - o, bottom - o));
    });
}

void GdiRoundRect(GdiContext* context, int left, int top, int right, int bottom, int width,
                  int height) {
    FillAndStroke(context, [&](CGContextRef cg, CGFloat o) {
        CGFloat l = left + o, t = top + o, r = right - o, b = bottom - o;
        // Corners are cut by straight lines a third of width and height long: width 30 gives dx
        // 10, so the top edge runs from l + 10 to r - 10.
        CGFloat dx = width / 3.0, dy = height / 3.0;
        CGContextMoveToPoint(cg, l + dx, t);
        CGContextAddLineToPoint(cg, r - dx, t);
        CGContextAddLineToPoint(cg, r, t + dy);
        CGContextAddLineToPoint(cg, r, b - dy);
        CGContextAddLineToPoint(cg, r - dx, b);
        CGContextAddLineToPoint(cg, l + dx, b);
        CGContextAddLineToPoint(cg, l, b - dy);
        CGContextAddLineToPoint(cg, l, t + dy);
        CGContextClosePath(cg);
    });
}

void GdiPolygon(GdiContext* context, const GdiPoint* points, int count) {
    // Fewer than two points draw nothing, and the context is not checked before this test.
    if (points == nullptr || count < 2) return;
    FillAndStroke(context, [&](CGContextRef cg, CGFloat o) {
        CGContextMoveToPoint(cg, points[0].x + o, points[0].y + o);
        for (int i = 1; i < count; ++i)
            CGContextAddLineToPoint(cg, points[i].x + o, points[i].y + o);
        CGContextClosePath(cg);
    });
}

void GdiMoveTo(GdiContext* context, int x, int y, GdiPoint* old) {
    GdiContext* c = GdiValidContext(context);
    if (c == nullptr) return;
    // The stored float position is truncated back to ints for the caller.
    if (old != nullptr)
        *old = GdiPoint{static_cast<int>(c->positionX), static_cast<int>(c->positionY)};
    c->positionX = static_cast<float>(x);
    c->positionY = static_cast<float>(y);
}

void GdiLineTo(GdiContext* context, int x, int y) {
    GdiContext* c = GdiValidContext(context);
    if (c == nullptr) return;
    Stroke(c, Drawing(c->pen), [&](CGContextRef cg, CGFloat o) {
        CGContextMoveToPoint(cg, c->positionX + o, c->positionY + o);
        CGContextAddLineToPoint(cg, x + o, y + o);
    });
    // The position moves to (x, y) even when no pen draws.
    c->positionX = static_cast<float>(x);
    c->positionY = static_cast<float>(y);
}

void GdiPolyBezierTo(GdiContext* context, const GdiPoint* points, int count) {
    GdiContext* c = GdiValidContext(context);
    if (c == nullptr || points == nullptr || count < 3) return;
    // Each curve takes three points, and leftovers are ignored: a count of 7 gives 2 curves, and
    // the position ends at points[5].
    int curves = count / 3;
    Stroke(c, Drawing(c->pen), [&](CGContextRef cg, CGFloat o) {
        CGContextMoveToPoint(cg, c->positionX + o, c->positionY + o);
        for (int i = 0; i < curves; ++i) {
            const GdiPoint* p = points + 3 * i;
            CGContextAddCurveToPoint(cg, p[0].x + o, p[0].y + o, p[1].x + o, p[1].y + o, p[2].x + o,
                                     p[2].y + o);
        }
    });
    c->positionX = static_cast<float>(points[3 * curves - 1].x);
    c->positionY = static_cast<float>(points[3 * curves - 1].y);
}

void GdiPolyPolyline(GdiContext* context, const GdiPoint* points, const int* counts,
                     int polylines) {
    GdiContext* c = GdiValidContext(context);
    if (c == nullptr || points == nullptr || counts == nullptr) return;
    Stroke(c, Drawing(c->pen), [&](CGContextRef cg, CGFloat o) {
        const GdiPoint* p = points;
        for (int i = 0; i < polylines; ++i) {
            // A negative count ends path building, but the polylines already added are still
            // stroked.
            if (counts[i] < 0) return;
            // A polyline of 0 or 1 points adds nothing, yet p still advances past its points.
            for (int k = 0; k < counts[i] && counts[i] >= 2; ++k) {
                if (k == 0)
                    CGContextMoveToPoint(cg, p[k].x + o, p[k].y + o);
                else
                    CGContextAddLineToPoint(cg, p[k].x + o, p[k].y + o);
            }
            // points holds the polylines back to back, so each one starts where the previous one's
            // points end.
            p += counts[i];
        }
    });
}

void GdiSetPixel(GdiContext* context, int x, int y, uint32_t colour) {
    GdiContext* c = GdiValidContext(context);
    if (c == nullptr) return;
    // The colour is made opaque, and the CGColor is released once the pixel is filled.
    CGColorRef cg = GdiMakeColor(colour, 1);
    CGContextSaveGState(c->cg);
    CGContextSetFillColorWithColor(c->cg, cg);
    // The rect covers the whole pixel whose top-left corner is (x, y) in the y-down space, with no
    // 0.5 offset.
    CGContextFillRect(c->cg, CGRectMake(x, y, 1, 1));
    CGContextRestoreGState(c->cg);
    CGColorRelease(cg);
}

int GdiGetTextFace(GdiContext* context, char* buffer, int size) {
    GdiContext* c = GdiValidContext(context);
    if (c == nullptr || buffer == nullptr || size < 1) return 0;
    GdiObject* selected = c->font == nullptr ? nullptr : GdiValidObject(c->font);
    CTFontRef font =
        selected != nullptr && selected->font != nullptr ? selected->font : GdiDefaultFont();
    CFStringRef name = CTFontCopyFullName(font);
    // A name that has no direct UTF-8 pointer is treated as empty, so the result is an empty
    // string of length 0.
    const char* text = name == nullptr ? "" : CFStringGetCStringPtr(name, kCFStringEncodingUTF8);
    // The name is cut to size - 1 bytes to leave room for the terminator: size 5 and "Helvetica"
    // give "Helv" and a return of 4.
    size_t n = std::min(std::strlen(text != nullptr ? text : ""), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
    if (name != nullptr) CFRelease(name);
    return static_cast<int>(n);
}

uint32_t GdiGetTextColor(GdiContext* context) {
    GdiContext* c = GdiValidContext(context);
    // An invalid context reports 0xFFFFFFFF.
    return c == nullptr ? 0xFFFFFFFFu : c->textColour;
}

uint32_t GdiGetSysColor(int index) {
    static const uint32_t kColours[10] = {0x606060, 0xE0E0E0, 0xC0C0C0, 0,        0xC0C0C0,
                                          0x202020, 0x303030, 0xC0C0C0, 0xFFF0C8, 0};
    // Indexes outside 0..9 give 0.
    return index >= 0 && index < 10 ? kColours[index] : 0;
}

void GdiSaveState(GdiContext* context) {
    // Pairs with GdiRestoreState, which is the only way to undo a GdiClipRect.
    if (GdiContext* c = GdiValidContext(context)) CGContextSaveGState(c->cg);
}

void GdiClipRect(GdiContext* context, const GdiRect* rect) {
    GdiContext* c = GdiValidContext(context);
    // CoreGraphics intersects the rect with the current clip, so repeated calls can only narrow
    // it.
    if (c != nullptr && rect != nullptr)
        CGContextClipToRect(c->cg, GdiEdgesRect(rect->left, rect->top, rect->right, rect->bottom));
}

void GdiRestoreState(GdiContext* context) {
    if (GdiContext* c = GdiValidContext(context)) CGContextRestoreGState(c->cg);
}
