/*
 * Fonts are built as pooled GdiObject records that wrap a CoreText font, and line metrics are read
 * for whichever font a context has selected. GdiCreateFont turns the weight and italic flags into
 * a " Bold" or " Italic" suffix on the face name. ResolveFace then maps that face to a PostScript
 * name through the process-wide FontNameCache, so each face is resolved once. When the name cannot
 * be resolved or the font cannot be created, GdiCreateFont falls back to the system label font at
 * the requested size. Both GdiGetTextMetrics and GdiGetTextFace use GdiDefaultFont when no valid
 * font is selected.
 */
#include "platform/mac/gdi/FontNameCache.h"
#include "platform/mac/gdi/GdiContext.h"
#include "platform/mac/gdi/GdiObject.h"
#include "platform/mac/gdi/GdiPools.h"

#include <AppKitBridge/AppKitBridge.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// faceName is read up to this many bytes, so a name without a terminating zero still stops here.
constexpr size_t kMaxFaceName = 899;

// The PostScript name of a face (retained), through the cache; null when
// the face cannot be named.
CFStringRef ResolveFace(const std::string& face) {
    FontNameCache& cache = FontNameCache::Instance();
    // A cached entry comes back already retained, so the caller releases every name this returns.
    CFStringRef name = cache.CopyValue(face.c_str());
    if (name != nullptr) return name;
    name = GdiCFStringFromUTF8(face.c_str());
    if (name == nullptr) return nullptr;
    // The face is converted to its PostScript name only when the floored Foundation version number
    // exceeds 945; otherwise the face string itself is cached and used as the name.
    if (std::floor(AppKitBridgeFoundationVersionNumber()) > 945) {
        CTFontRef font = AppKitBridgeCreateFontWithName(name, 10);
        if (font != nullptr) {
            CFStringRef postScript = CTFontCopyPostScriptName(font);
            CFRelease(font);
            if (postScript != nullptr) {
                CFRelease(name);
                name = postScript;
            }
        }
    }
    // Failed conversions are cached too, so the same face is not looked up again.
    cache.Insert(face.c_str(), name);
    return name;
}

} // namespace

CTFontRef GdiDefaultFont() {
    static CTFontRef font = AppKitBridgeCreateLabelFont(10);
    return font;
}

GdiObject* GdiCreateFont(int height, int width, int escapement, int, int weight, int italic, int,
                         int, int, int, int, int quality, int, const char* faceName) {
    // height wins over width, and the sign is dropped in 64 bits, so INT_MIN cannot overflow:
    // height -12 gives 12, and height 0 with width 0 gives 0, which the next line turns into 10.
    int64_t size = std::llabs(static_cast<int64_t>(height != 0 ? height : width));
    if (size < 2 || size > 8192) size = 10;

    std::string face = faceName == nullptr ? std::string()
                                           : std::string(faceName, strnlen(faceName, kMaxFaceName));
    // For example, "Tahoma" at weight 700 and italic becomes "Tahoma Bold Italic" before it is
    // resolved.
    if (weight >= 700) face += " Bold";
    if (italic != 0) face += " Italic";

    CFStringRef name = face.empty() ? nullptr : ResolveFace(face);
    // With no name, an empty string is passed, and a null result from here falls through to the
    // label font below.
    CTFontRef font = CTFontCreateWithName(name != nullptr ? name : CFSTR(""),
                                          static_cast<CGFloat>(size), nullptr);
    if (name != nullptr) CFRelease(name);
    if (font == nullptr) font = AppKitBridgeCreateLabelFont(static_cast<CGFloat>(size));
    GdiObject* object = font == nullptr ? nullptr : GdiPools::TakeObject();
    if (object == nullptr) {
        if (font != nullptr) CFRelease(font);
        return nullptr;
    }
    object->type = GDI_OBJ_FONT;
    object->font = font;
    // Escapement arrives in tenths of a degree: 900 becomes 90 degrees.
    object->escapement = escapement / 10.0f;
    // Any quality other than the two explicit ones is stored as GDI_QUALITY_DEFAULT.
    object->quality = quality == GDI_QUALITY_NONANTIALIASED || quality == GDI_QUALITY_ANTIALIASED
                          ? static_cast<uint8_t>(quality)
                          : static_cast<uint8_t>(GDI_QUALITY_DEFAULT);
    return object;
}

// The line height is the sum of the truncated ascent, descent and leading,
// plus 1. Tahoma Bold 14 measures ascent 10.705, descent 2.892, leading
// 0.403 (exactly 14 together): 10 + 2 + 0 + 1 = 13, so the GUI core asks
// for it again at 15 (11.470 + 3.098 + 0.432: 11 + 3 + 0 + 1 = 15).
int GdiGetTextMetrics(GdiContext* context, GdiTextMetrics* metrics) {
    if (metrics == nullptr) return 0;
    *metrics = GdiTextMetrics{16, 12, 4, 3, 10};
    GdiContext* c = GdiValidContext(context);
    if (c == nullptr) return 0;
    GdiObject* selected = c->font == nullptr ? nullptr : GdiValidObject(c->font);
    CTFontRef font =
        selected != nullptr && selected->font != nullptr ? selected->font : GdiDefaultFont();
    // A null default font keeps the defaults but still counts as success.
    if (font == nullptr) return 1;
    metrics->internalLeading = static_cast<int>(CTFontGetLeading(font));
    metrics->ascent = static_cast<int>(CTFontGetAscent(font));
    metrics->descent = static_cast<int>(CTFontGetDescent(font));
    int a = metrics->ascent + metrics->descent + metrics->internalLeading;
    // With Tahoma Bold 14, a is 12, so aveCharWidth is 8 and height is 13.
    metrics->aveCharWidth = a * 2 / 3;
    metrics->height = a != 0 ? a + 1 : 0;
    return 1;
}
