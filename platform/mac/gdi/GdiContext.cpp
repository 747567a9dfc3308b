#include "platform/mac/gdi/GdiContext.h"

#include "platform/mac/gdi/GdiObject.h"
#include "platform/mac/gdi/GdiPools.h"

#include <cstdlib>

namespace {

// Blocks above this are refused rather than asked of the allocator: no
// drawing surface comes near it, and a sanitizer build's allocator aborts
// on such requests instead of failing.
constexpr uint64_t kMaxPixelBlock = uint64_t(1) << 32;

// Bitmap info of memory contexts: no alpha, first byte skipped, default
// (big-endian) byte order.
constexpr CGBitmapInfo kMemoryContextInfo = kCGImageAlphaNoneSkipFirst;

GdiObject** SlotOf(GdiContext* context, int type) {
    switch (type) {
    case GDI_OBJ_PEN:
        return &context->pen;
    case GDI_OBJ_BRUSH:
        return &context->brush;
    case GDI_OBJ_FONT:
        return &context->font;
    default:
        return nullptr;
    }
}

// What a slot gives back when it is replaced or emptied: its occupant when
// that is a valid object of the slot's type, else the type code.
GdiObject* Previous(GdiObject* occupant, int type) {
    GdiObject* valid = occupant == nullptr ? nullptr : GdiValidObject(occupant);
    return valid != nullptr && valid->type == type ? valid : GdiTypeCode(type);
}

} // namespace

GdiContext* GdiCreateMemoryContext(int w, int h) {
    if (w < 1 || h < 1) return nullptr;
    uint64_t rowBytes = uint64_t(w) * 4;
    uint64_t bytes = rowBytes * uint64_t(h) + 63; // w and h below 2^31: no overflow in 64 bits
    if (bytes > kMaxPixelBlock) return nullptr;
    void* memory = std::calloc(1, static_cast<size_t>(bytes));
    if (memory == nullptr) return nullptr;
    void* pixels =
        reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(memory) + 63) & ~uintptr_t(63));
    CGContextRef cg = CGBitmapContextCreate(pixels, static_cast<size_t>(w), static_cast<size_t>(h),
                                            8, static_cast<size_t>(rowBytes),
                                            GdiDisplayColorSpace(), kMemoryContextInfo);
    GdiContext* context = cg == nullptr ? nullptr : GdiPools::TakeContext();
    if (context == nullptr) {
        CGContextRelease(cg);
        std::free(memory);
        return nullptr;
    }
    // y grows downwards, as in the pixel rows.
    CGContextTranslateCTM(cg, 0, h);
    CGContextScaleCTM(cg, 1, -1);
    context->cg = cg;
    context->pixelMemory = memory;
    context->pixels = pixels;
    return context;
}

void* GdiGetContextBits(GdiContext* context) {
    GdiContext* c = GdiValidContext(context);
    return c == nullptr ? nullptr : c->pixels;
}

void GdiDeleteContext(GdiContext* context) {
    GdiContext* c = GdiValidContext(context);
    if (c == nullptr) return;
    CGContextRelease(c->cg);
    std::free(c->pixelMemory);
    CGColorRelease(c->textCGColour);
    GdiPools::GiveContext(c);
}

void GdiSetTextColor(GdiContext* context, uint32_t colour) {
    GdiContext* c = GdiValidContext(context);
    if (c == nullptr) return;
    c->textColour = colour;
    CGColorRef old = c->textCGColour;
    c->textCGColour = GdiMakeColor(colour, 1);
    CGColorRelease(old);
}

void GdiSetBkColor(GdiContext* context, uint32_t colour) {
    if (GdiContext* c = GdiValidContext(context)) c->bkColour = colour;
}

void GdiSetBkMode(GdiContext* context, int mode) {
    if (GdiContext* c = GdiValidContext(context)) c->bkMode = mode;
}

GdiObject* GdiSelectObject(GdiContext* context, GdiObject* object) {
    GdiContext* c = GdiValidContext(context);
    if (c == nullptr || object == nullptr) return nullptr;
    if (GdiIsTypeCode(object)) {
        int type = static_cast<int>(reinterpret_cast<uintptr_t>(object));
        GdiObject** slot = SlotOf(c, type);
        if (slot == nullptr) return nullptr;
        GdiObject* previous = Previous(*slot, type);
        *slot = nullptr;
        return previous;
    }
    GdiObject* o = GdiValidObject(object);
    GdiObject** slot = o == nullptr ? nullptr : SlotOf(c, o->type);
    if (slot == nullptr) return nullptr;
    if (*slot == o) return o;
    GdiObject* previous = Previous(*slot, o->type);
    *slot = o;
    return previous;
}
