/*
 * Checks how GdiCreateFont turns a height, width, weight, italic flag, quality and face name into
 * a CoreText font: its point size, the PostScript face it resolves to and the quality kept on the
 * object. It also checks the FontNameCache that remembers each resolved face name, and the
 * whole-pixel figures GdiGetTextMetrics reports for the selected font. The parameterised cases all
 * build fonts through one helper and read the result back from the object's CoreText font. The
 * cache tests use both the shared instance, which keeps entries across tests, and a local instance
 * whose retain counts can be counted exactly.
 */
#include "platform/mac/gdi/Gdi.h"

#include "platform/mac/gdi/FontNameCache.h"
#include "platform/mac/gdi/GdiContext.h"
#include "platform/mac/gdi/GdiObject.h"
#include "platform/mac/gdi/GdiPools.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// Passes on only the fields these tests vary and leaves every other GdiCreateFont argument at 0.
GdiObject* Font(int height, int width, int weight, int italic, int quality, const char* face) {
    return GdiCreateFont(height, width, 0, 0, weight, italic, 0, 0, 0, 0, 0, quality, 0, face);
}

// The name comes from a CoreText Copy call, so the caller owns it and releases it once the text is
// copied into the string.
std::string PostScriptName(const GdiObject* font) {
    CFStringRef name = CTFontCopyPostScriptName(font->font);
    std::string text = CFStringGetCStringPtr(name, kCFStringEncodingUTF8);
    CFRelease(name);
    return text;
}

// One request followed by what it should yield. The font's size in points, the PostScript name it
// resolved to and the quality stored on the object.
struct FontCase {
    const char* name;
    int height, width, weight, italic, quality;
    const char* face;
    double size;            // points of the CoreText font
    const char* postScript; // face it resolved to
    int storedQuality;
};

class GdiCreateFontCases : public testing::TestWithParam<FontCase> {};

TEST_P(GdiCreateFontCases, SizeFaceAndQuality) {
    const FontCase& c = GetParam();
    GdiObject* font = Font(c.height, c.width, c.weight, c.italic, c.quality, c.face);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->type, GDI_OBJ_FONT);
    EXPECT_DOUBLE_EQ(CTFontGetSize(font->font), c.size);
    EXPECT_EQ(PostScriptName(font), c.postScript);
    EXPECT_EQ(font->quality, c.storedQuality);
    GdiDeleteObject(font);
}

// Sizes take the magnitude of the request. A height of 0 with width -14 gives 14, height -12 gives
// 12, and height 2 stays 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, GdiCreateFontCases,
    testing::Values(
        // Sizes: the width stands in for a zero height; out-of-range sizes become 10.
        FontCase{"widthWhenHeightZero", 0, -14, 400, 0, 0, "Tahoma", 14, "Tahoma", 0},
        FontCase{"negativeHeight", -12, 0, 400, 0, 0, "Tahoma", 12, "Tahoma", 0},
        FontCase{"bothZero", 0, 0, 400, 0, 0, "Tahoma", 10, "Tahoma", 0},
        FontCase{"heightOne", 1, 0, 400, 0, 0, "Tahoma", 10, "Tahoma", 0},
        FontCase{"heightTwo", 2, 0, 400, 0, 0, "Tahoma", 2, "Tahoma", 0},
        FontCase{"largest", 8192, 0, 400, 0, 0, "Tahoma", 8192, "Tahoma", 0},
        FontCase{"veryLargeNegative", -9000, 0, 400, 0, 0, "Tahoma", 10, "Tahoma", 0},
        FontCase{"mostNegative", INT_MIN, 0, 400, 0, 0, "Tahoma", 10, "Tahoma", 0},
        // Bold from weight 700, italic from any non-zero value.
        FontCase{"bold", 14, 0, 700, 0, 0, "Tahoma", 14, "Tahoma-Bold", 0},
        FontCase{"almostBold", 14, 0, 699, 0, 0, "Tahoma", 14, "Tahoma", 0},
        FontCase{"monaco", 10, 0, 400, 0, 0, "Monaco", 10, "Monaco", 0},
        FontCase{"monacoBoldItalic", 10, 0, 700, 1, 0, "Monaco", 10, "Monaco-BoldItalic", 0},
        FontCase{"monacoItalic", 10, 0, 699, 7, 0, "Monaco", 10, "Monaco-Italic", 0},
        // Faces without a file of their own fall back on the label face.
        FontCase{"unknownFace", 11, 0, 400, 0, 0, "No Such Face", 11, "DejaVuSans", 0},
        FontCase{"noItalicTahoma", 11, 0, 400, 1, 0, "Tahoma", 11, "DejaVuSans", 0},
        FontCase{"emptyFace", 11, 0, 400, 0, 0, "", 11, "DejaVuSans", 0},
        FontCase{"nullFace", 11, 0, 400, 0, 0, nullptr, 11, "DejaVuSans", 0},
        FontCase{"invalidUtf8Face", 11, 0, 400, 0, 0, "Tah\xFFoma", 11, "DejaVuSans", 0},
        // Only qualities 0, 3 and 4 are kept.
        FontCase{"quality3", 14, 0, 400, 0, 3, "Tahoma", 14, "Tahoma", 3},
        FontCase{"quality4", 14, 0, 400, 0, 4, "Tahoma", 14, "Tahoma", 4},
        FontCase{"quality5", 14, 0, 400, 0, 5, "Tahoma", 14, "Tahoma", 0},
        FontCase{"qualityNegative", 14, 0, 400, 0, -1, "Tahoma", 14, "Tahoma", 0}),
    [](const testing::TestParamInfo<FontCase>& info) { return std::string(info.param.name); });

// Monaco bold italic is stored under the key "Monaco Bold Italic", so a second request at 12
// instead of 10 finds that key and adds no entry.
TEST(GdiCreateFont, ResolvesEachFaceOnceThroughTheCache) {
    GdiObject* a = Font(10, 0, 700, 1, 0, "Monaco");
    CFStringRef cached = FontNameCache::Instance().CopyValue("Monaco Bold Italic");
    ASSERT_NE(cached, nullptr);
    EXPECT_STREQ(CFStringGetCStringPtr(cached, kCFStringEncodingUTF8), "Monaco-BoldItalic");
    CFRelease(cached);
    size_t size = FontNameCache::Instance().Size();
    GdiObject* b = Font(12, 0, 700, 1, 0, "Monaco");
    EXPECT_EQ(FontNameCache::Instance().Size(), size);
    // An unknown face is cached under its own name.
    GdiObject* c = Font(12, 0, 400, 0, 0, "Nonesuch");
    // An unknown face at weight 400, not italic, is keyed by its bare name and maps to that same
    // name.
    cached = FontNameCache::Instance().CopyValue("Nonesuch");
    ASSERT_NE(cached, nullptr);
    EXPECT_STREQ(CFStringGetCStringPtr(cached, kCFStringEncodingUTF8), "Nonesuch");
    CFRelease(cached);
    for (GdiObject* f : {a, b, c}) GdiDeleteObject(f);
}

// The 2000-byte name is cut to 899 bytes before the style suffix is added, so the key is the cut
// name plus " Bold".
TEST(GdiCreateFont, LongFaceNamesAreCut) {
    std::string longName(2000, 'x');
    GdiObject* font = Font(10, 0, 700, 0, 0, longName.c_str());
    ASSERT_NE(font, nullptr);
    CFStringRef cached =
        FontNameCache::Instance().CopyValue((std::string(899, 'x') + " Bold").c_str());
    EXPECT_NE(cached, nullptr);
    CFRelease(cached);
    GdiDeleteObject(font);
}

// Uses a local cache so the counts do not depend on entries other tests left in the shared
// instance.
TEST(GdiFontNameCache, InsertReplacesAndReleases) {
    FontNameCache cache;
    CFStringRef one = CFStringCreateWithCString(nullptr, "One", kCFStringEncodingUTF8);
    CFStringRef two = CFStringCreateWithCString(nullptr, "Two", kCFStringEncodingUTF8);
    for (const char* key : {"m", "b", "z", "a"}) cache.Insert(key, one);
    // Each Insert retains its value. "One" starts at 1 from its creation, and four keys bring it
    // to 5.
    EXPECT_EQ(CFGetRetainCount(one), 5);
    cache.Insert("m", two);
    // Replacing the value of "m" releases the old value, which brings "One" to 4, and retains
    // "Two".
    EXPECT_EQ(CFGetRetainCount(one), 4);
    // CopyValue hands back a retained reference, so the caller must release it.
    CFStringRef got = cache.CopyValue("m");
    EXPECT_EQ(got, two);
    CFRelease(got);
    EXPECT_EQ(cache.CopyValue("c"), nullptr);
    EXPECT_EQ(cache.CopyValue(nullptr), nullptr);
    EXPECT_EQ(cache.Size(), 4u);
    cache.Clear();
    EXPECT_EQ(cache.Size(), 0u);
    // Clear releases every stored value, so both strings are back to the single reference their
    // creation gave them.
    EXPECT_EQ(CFGetRetainCount(one), 1);
    EXPECT_EQ(CFGetRetainCount(two), 1);
    CFRelease(one);
    CFRelease(two);
}

TEST(GdiTextMetrics, TahomaBoldFourteenFromItsTables) {
    GdiObject* font = Font(14, 0, 700, 0, 0, "Tahoma");
    // The face's OS/2 typographic figures over 2048 units per em.
    EXPECT_NEAR(CTFontGetAscent(font->font), 1566 * 14 / 2048.0, 0.01);
    EXPECT_NEAR(CTFontGetDescent(font->font), 423 * 14 / 2048.0, 0.01);
    EXPECT_NEAR(CTFontGetLeading(font->font), 59 * 14 / 2048.0, 0.01);

    GdiContext* context = GdiCreateMemoryContext(4, 4);
    GdiSelectObject(context, font);
    GdiTextMetrics m;
    // Returns 1 when a valid context fills the metrics.
    EXPECT_EQ(GdiGetTextMetrics(context, &m), 1);
    // Sum of the truncated parts, 10 + 2 + 0, plus 1.
    EXPECT_EQ(m.ascent, 10);
    EXPECT_EQ(m.descent, 2);
    EXPECT_EQ(m.internalLeading, 0);
    EXPECT_EQ(m.height, 13);
    EXPECT_EQ(m.aveCharWidth, 8);

    // The size the GUI core asks for next, trunc(14 x 14 / 13 + 0.5), fits.
    GdiObject* larger = Font(15, 0, 700, 0, 0, "Tahoma");
    GdiSelectObject(context, larger);
    GdiGetTextMetrics(context, &m);
    // The metric height of 15 equals the requested height, so the larger size still fits.
    EXPECT_EQ(m.height, 15);

    // Without a selected font: the label font at 10 points
    // (DejaVu Sans: 7.60 + 2.40 + 2.00 -> 7 + 2 + 2).
    GdiSelectObject(context, GdiTypeCode(GDI_OBJ_FONT));
    GdiGetTextMetrics(context, &m);
    EXPECT_EQ(m.ascent, 7);
    EXPECT_EQ(m.descent, 2);
    EXPECT_EQ(m.internalLeading, 2);
    EXPECT_EQ(m.height, 12);
    EXPECT_EQ(m.aveCharWidth, 7);

    GdiDeleteObject(font);
    GdiDeleteObject(larger);
    GdiDeleteContext(context);

    // An invalid context: the defaults and 0.
    EXPECT_EQ(GdiGetTextMetrics(nullptr, &m), 0);
    EXPECT_EQ(m.height, 16);
    EXPECT_EQ(m.ascent, 12);
    EXPECT_EQ(m.descent, 4);
    EXPECT_EQ(m.internalLeading, 3);
    EXPECT_EQ(m.aveCharWidth, 10);
    EXPECT_EQ(GdiGetTextMetrics(context, nullptr), 0);
}

} // namespace
