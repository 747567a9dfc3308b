#include "platform/mac/gdi/Gdi.h"

#include "platform/compat/CFRuntime.h"

#include "platform/mac/gdi/GdiContext.h"
#include "platform/mac/gdi/GdiObject.h"
#include "platform/mac/gdi/GdiPools.h"

#include <gtest/gtest.h>

namespace {

GdiObject* Tahoma(int height) {
    return GdiCreateFont(height, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Tahoma");
}

TEST(GdiSelectObject, ReturnsWhatItReplaces) {
    GdiContext* c = GdiCreateMemoryContext(2, 2);
    GdiObject* a = Tahoma(10);
    GdiObject* b = Tahoma(12);

    // An empty slot gives back the type code.
    EXPECT_EQ(GdiSelectObject(c, a), GdiTypeCode(GDI_OBJ_FONT));
    EXPECT_EQ(GdiSelectObject(c, a), a); // already selected: returned, unchanged
    EXPECT_EQ(GdiSelectObject(c, b), a);
    EXPECT_EQ(c->font, b);
    // Type code 3 empties the font slot and returns its occupant.
    EXPECT_EQ(GdiSelectObject(c, GdiTypeCode(GDI_OBJ_FONT)), b);
    EXPECT_EQ(c->font, nullptr);
    EXPECT_EQ(GdiSelectObject(c, GdiTypeCode(GDI_OBJ_FONT)), GdiTypeCode(GDI_OBJ_FONT));
    // Empty pen and brush slots the same way; a bitmap code or null selects nothing.
    EXPECT_EQ(GdiSelectObject(c, GdiTypeCode(GDI_OBJ_PEN)), GdiTypeCode(GDI_OBJ_PEN));
    EXPECT_EQ(GdiSelectObject(c, GdiTypeCode(GDI_OBJ_BRUSH)), GdiTypeCode(GDI_OBJ_BRUSH));
    EXPECT_EQ(GdiSelectObject(c, GdiTypeCode(GDI_OBJ_BITMAP)), nullptr);
    EXPECT_EQ(GdiSelectObject(c, nullptr), nullptr);
    EXPECT_EQ(GdiSelectObject(nullptr, a), nullptr);

    // A deleted font left selected reads as nothing of its type.
    GdiSelectObject(c, a);
    GdiDeleteObject(a);
    EXPECT_EQ(GdiSelectObject(c, b), GdiTypeCode(GDI_OBJ_FONT));
    EXPECT_EQ(GdiSelectObject(c, a), nullptr); // a pooled record is refused

    GdiDeleteObject(b);
    GdiDeleteContext(c);
}

TEST(GdiDeleteObject, ExtraReferencesAndPooling) {
    GdiObject* font = Tahoma(10);
    EXPECT_EQ(GdiAddObjectReference(font), font);
    GdiDeleteObject(font); // drops the extra reference
    EXPECT_FALSE(font->pooled);
    int pooled = GdiPools::PooledObjects();
    GdiDeleteObject(font);
    EXPECT_TRUE(font->pooled);
    EXPECT_EQ(GdiPools::PooledObjects(), pooled + 1);
    GdiDeleteObject(font); // pooled: ignored
    EXPECT_EQ(GdiPools::PooledObjects(), pooled + 1);
    // Null and type codes are ignored.
    GdiDeleteObject(nullptr);
    GdiDeleteObject(GdiTypeCode(GDI_OBJ_FONT));
    GdiAddObjectReference(GdiTypeCode(GDI_OBJ_FONT));

    // The pool keeps at most its limit.
    GdiObject* fonts[GdiPools::kMaxObjects + 3];
    for (GdiObject*& f : fonts) f = Tahoma(9);
    for (GdiObject* f : fonts) GdiDeleteObject(f);
    EXPECT_EQ(GdiPools::PooledObjects(), GdiPools::kMaxObjects);
}

// CFRelease of null raises on the platform: no call of the layer may make
// one, whichever of its optional results is missing (no face name, no line
// or no frame, no font on a pen, no cached name yet).
TEST(GdiObjects, NoCallReleasesNull) {
    const long before = compat::NullReleaseCount();
    GdiContext* context = GdiCreateMemoryContext(40, 40);
    GdiObject* named = GdiCreateFont(12, 0, 0, 0, 700, 1, 0, 0, 0, 0, 0, 0, 0, "NoSuchFace");
    GdiObject* unnamed = GdiCreateFont(12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "");
    GdiObject* pen = GdiCreatePen(1, 0xFF0000);
    GdiObject* brush = GdiCreateSolidBrush(0x00FF00);
    const uint32_t pixel = 0xFFFFFFFF;
    GdiObject* bitmap = GdiCreateBitmap(&pixel, 1, 1);
    for (GdiObject* font : {named, unnamed}) {
        GdiSelectObject(context, font);
        for (const char* text : {"one line", "two\nlines"}) {
            GdiRect r{0, 0, 40, 40};
            GdiDrawText(context, text, -1, &r, 0);
        }
        char face[32];
        GdiGetTextFace(context, face, sizeof face);
    }
    GdiSelectObject(context, GdiTypeCode(GDI_OBJ_FONT));
    for (GdiObject* o : {named, unnamed, pen, brush, bitmap}) GdiDeleteObject(o);
    GdiDeleteContext(context);
    EXPECT_EQ(compat::NullReleaseCount(), before);
}

} // namespace
