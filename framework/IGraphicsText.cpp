// The graphics context's text: one cached-glyph font per text style from the
// process-wide font cache, drawn through the clip view (a text's place
// depends only on its rect, not on the bitmap's edges).
#include "framework/IClipBitmap.h"
#include "framework/IFontCache.h"
#include "framework/IGraphics.h"
#include "framework/Trace.h"
#include "platform/mac/gdi/Gdi.h"
#include "raster/RAS_CachedFont.h"

#include <algorithm>
#include <new>

namespace {

// A drawing-layer font for the style at height pixels.
GdiObject* CreatePlatformFont(const IText* text, int height) {
    const int angle = text->mOrientation * 10;
    const int weight = text->mStyle == IText::kStyleBold ? 700 : 400;
    const int italic = text->mStyle == IText::kStyleItalic ? 1 : 0;
    int quality = 3;
    if (text->mQuality == IText::kQualityDefault)
        quality = 0;
    else if (text->mQuality == IText::kQualityAntiAliased ||
             text->mQuality == IText::kQualityClearType)
        quality = 4;
    return GdiCreateFont(height, 0, angle, angle, weight, italic, 0, 0, 0, 0, 0, quality, 0,
                         text->mFont);
}

} // namespace

bool IGraphics::CacheFont(IText* text) {
    FW_TRACE();
    if (!text) return false;
    IFontCache& cache = IFontCache::Get();
    KIT_Mutex::ScopedLock lock(cache.GetMutex());
    RAS_IFont* font = cache.Find(text->mSize, text->mOrientation, text->mStyle, text->mFont);
    if (!font) {
        RAS_CachedFont* made = new (std::nothrow) RAS_CachedFont();
        if (!made) return false;
        int height = std::max(text->mSize, 2);
        GdiObject* platformFont = CreatePlatformFont(text, height);
        if (!platformFont) {
            delete made;
            return false;
        }
        // The cached font owns the handle (it deletes a replaced one).
        made->SetFromHFont(platformFont, RAS_FONT_OWNS_HANDLE | RAS_FONT_KEPT);
        // A face whose lines come out taller or shorter than asked is made
        // again once at the size that gives the height asked for.
        const int lineHeight = made->GetLineHeight();
        if (lineHeight > 0 && lineHeight != height) {
            height = static_cast<int>(double(height) * height / lineHeight + 0.5);
            if (GdiObject* again = CreatePlatformFont(text, std::max(height, 1)))
                made->SetFromHFont(again, RAS_FONT_OWNS_HANDLE | RAS_FONT_KEPT);
        }
        if (!cache.Add(text->mSize, text->mOrientation, text->mStyle, text->mFont, made))
            return false;
        font = made;
    }
    text->mCached = font;
    return true;
}

bool IGraphics::DrawIText(IText* text, const char* str, IRECT* rect, bool measure) {
    FW_TRACE();
    if (!str || !*str) return true;
    if (!text || !rect) return false;
    if (!text->mCached && !CacheFont(text)) return false;
    RAS_IFont* font = text->mCached;
    font->SetTextColor(text->mColor.ToPixel());
    int flags = RAS_TEXT_NOCLIP;
    if ((text->mColor.A & 0xff) != 255) flags |= RAS_TEXT_COLOUR_ALPHA;
    if (text->mAlign == IText::kAlignCenter)
        flags |= RAS_TEXT_CENTER;
    else if (text->mAlign == IText::kAlignFar)
        flags |= RAS_TEXT_RIGHT;

    if (measure) {
        RAS_Rect extent = {0, 0, 0, 0};
        font->DrawText(mDrawBitmap, str, -1, &extent, flags | RAS_TEXT_MEASURE);
        const int w = extent.right, h = extent.bottom;
        if (text->mAlign == IText::kAlignCenter) {
            rect->L = static_cast<int>((rect->L + rect->R) * 0.5) - w / 2;
            rect->R = rect->L + w;
        } else if (text->mAlign == IText::kAlignFar) {
            rect->L = rect->R - w;
        } else {
            rect->R = rect->L + w;
        }
        rect->B = rect->T + h;
        return true;
    }

    RAS_IBitmap* view = ClipView();
    if (!view) return true;
    const int ox = mClipView->OffsetX(), oy = mClipView->OffsetY();
    RAS_Rect area = {rect->L - ox, rect->T - oy, rect->R - ox, rect->B - oy};
    font->DrawText(view, str, -1, &area, flags);
    return true;
}
