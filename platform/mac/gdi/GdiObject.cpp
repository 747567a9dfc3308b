/*
 * Object lifetime uses a count of extra references: extraRefs starts at 0, GdiAddObjectReference
 * adds one, and each GdiDeleteObject removes one. When the count would fall below 0, the object's
 * CoreGraphics resources are released and its record returns to the pool.
 */
#include "platform/mac/gdi/GdiObject.h"

#include "platform/mac/gdi/GdiPools.h"

namespace {

void Destroy(GdiObject* o) {
    // A pen or brush of negative width is a stock null object: kept.
    if ((o->type == GDI_OBJ_PEN || o->type == GDI_OBJ_BRUSH) && o->width < 0) return;
    if (o->type < GDI_OBJ_PEN || o->type > GDI_OBJ_BITMAP) return;
    CGColorRelease(o->colour);
    if (o->font != nullptr) CFRelease(o->font);
    if (o->type == GDI_OBJ_BITMAP && o->width != 0) CGImageRelease(o->image);
    GdiPools::GiveObject(o);
}

} // namespace

void GdiDeleteObject(GdiObject* object) {
    GdiObject* o = object == nullptr ? nullptr : GdiValidObject(object);
    if (o == nullptr || o == GdiGetStockObject(GDI_STOCK_NULL_PEN) ||
        o == GdiGetStockObject(GDI_STOCK_NULL_BRUSH))
        return;
    // With no added references, the first delete destroys the object; after one
    // GdiAddObjectReference, it takes two deletes.
    if (--o->extraRefs < 0) Destroy(o);
}

GdiObject* GdiAddObjectReference(GdiObject* object) {
    GdiObject* o = object == nullptr ? nullptr : GdiValidObject(object);
    if (o != nullptr) ++o->extraRefs;
    return object;
}
