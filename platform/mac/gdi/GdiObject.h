#pragma once
// The record behind a GdiObject handle (pen, brush, font or bitmap),
// pooled like contexts. Handle values below 5 are type codes, not records.
#include "platform/mac/gdi/Gdi.h"

#include <CoreText/CoreText.h>

struct GdiObject {
    int type;          // GdiObjectType
    int extraRefs;     // 0 for a single owner; destroyed when it would drop below 0
    CGColorRef colour; // pen or brush colour
    float width; // pen width (negative for the stock null pen and brush); bitmaps: image owned when
                 // not 0
    float escapement; // fonts: degrees
    bool pooled;
    GdiObject* poolNext;
    CTFontRef font;
    CGImageRef image; // bitmaps
    uint8_t quality;  // fonts: GDI_QUALITY_*
};

inline bool GdiIsTypeCode(const GdiObject* object) {
    return reinterpret_cast<uintptr_t>(object) < 5;
}

// The record behind a handle: null for type codes and pooled records.
inline GdiObject* GdiValidObject(GdiObject* object) {
    return !GdiIsTypeCode(object) && !object->pooled ? object : nullptr;
}

// The system label font at 10 points, created once and kept (not owned by the caller).
CTFontRef GdiDefaultFont();
