// The graphics context's pictures, drawing primitives and text. Every
// primitive draws through the clip view: the draw bitmap seen through the
// draw rect, so the raster library's own clipping to a bitmap's edges clips
// to the draw rect; coordinates move by the draw rect's top-left.
#include "framework/IBitmapCache.h"
#include "framework/IClipBitmap.h"
#include "framework/IGraphics.h"
#include "framework/Trace.h"
#include "raster/RAS_Blit.h"
#include "raster/RAS_Fill.h"
#include "raster/RAS_Line.h"
#include "raster/RAS_MemBitmap.h"
#include "raster/RAS_PixelOps.h"

#include <cmath>
#include <new>

// ---- Pictures ----

IBitmap IGraphics::Describe(RAS_IBitmap* bitmap, int nStates, bool framesAreHorizontal) {
    FW_TRACE();
    return IBitmap(bitmap, bitmap ? bitmap->getWidth() : 0, bitmap ? bitmap->getHeight() : 0,
                   nStates, framesAreHorizontal);
}

IBitmap IGraphics::LoadIBitmap(int id, const char* name, int nStates, bool framesAreHorizontal) {
    FW_TRACE();
    IBitmapCache& cache = IBitmapCache::Get();
    // One lookup-and-load at a time, so two contexts never load one id twice.
    KIT_Mutex::ScopedLock lock(cache.GetMutex());
    bool found = false;
    RAS_IBitmap* bitmap = cache.Find(id, &found);
    if (!found) {
        bitmap = OSLoadBitmap(id, name);
        if (!cache.Add(id, bitmap)) bitmap = nullptr;
    }
    return Describe(bitmap, nStates, framesAreHorizontal);
}

IBitmap IGraphics::CropBitmap(const IBitmap* bitmap, const IRECT* rect) {
    FW_TRACE();
    if (!bitmap || !rect) return IBitmap();
    RAS_MemBitmap* cropped = new (std::nothrow) RAS_MemBitmap(rect->W(), rect->H(), kLineAlign);
    if (!cropped) return IBitmap();
    RAS_BlitArea(cropped, bitmap->mData, 0, 0, rect->L, rect->T, rect->W(), rect->H(), 1.0f,
                 RAS_MODE_COPY);
    if (!IBitmapCache::Get().Add(-1, cropped)) return IBitmap();
    return Describe(cropped, bitmap->N, bitmap->mFramesAreHorizontal);
}

void IGraphics::RetainBitmap(RAS_IBitmap* bitmap) {
    FW_TRACE();
    IBitmapCache::Get().Add(-1, bitmap);
}

void IGraphics::ReleaseBitmap(const IBitmap* bitmap) {
    FW_TRACE();
    if (bitmap) IBitmapCache::Get().Remove(bitmap->mData);
}

void IGraphics::EmptyCaches() {
    FW_TRACE();
    IBitmapCache::Get().EmptyAll();
}

// ---- Drawing primitives ----

RAS_IBitmap* IGraphics::ClipView() {
    FW_TRACE();
    if (!mClipView) return nullptr;
    mClipView->SetTarget(mDrawBitmap, mDrawRECT);
    return mClipView->getBits() ? mClipView : nullptr;
}

bool IGraphics::DrawBitmap(const IBitmap* bitmap, const IRECT* dest, int frame,
                           const IChannelBlend* blend) {
    FW_TRACE();
    if (!bitmap || !dest) return true;
    int srcX = 0, srcY = 0;
    if (bitmap->N >= 2 && frame >= 2) {
        if (bitmap->mFramesAreHorizontal)
            srcX = static_cast<int>((frame - 1) * double(bitmap->W) / bitmap->N + 0.5);
        else
            srcY = static_cast<int>((frame - 1) * double(bitmap->H) / bitmap->N + 0.5);
    }
    return DrawBitmap(bitmap, dest, srcX, srcY, blend);
}

bool IGraphics::DrawBitmap(const IBitmap* bitmap, const IRECT* dest, int srcX, int srcY,
                           const IChannelBlend* blend) {
    FW_TRACE();
    RAS_IBitmap* view = ClipView();
    if (!bitmap || !dest || !view) return true;
    const IRECT area = dest->Intersect(mDrawRECT);
    if (area.Empty()) return true;
    RAS_BlitArea(view, bitmap->mData, area.L - mClipView->OffsetX(), area.T - mClipView->OffsetY(),
                 srcX + area.L - dest->L, srcY + area.T - dest->T, area.W(), area.H(),
                 IChannelBlend::WeightOf(blend), IChannelBlend::ModeOf(blend));
    return true;
}

bool IGraphics::DrawPoint(const IColor* color, float x, float y, const IChannelBlend* blend,
                          bool antiAlias) {
    FW_TRACE();
    RAS_IBitmap* view = ClipView();
    if (!color || !view) return true;
    RAS_PutPixel(view, static_cast<int>(x + 0.5f) - mClipView->OffsetX(),
                 static_cast<int>(y + 0.5f) - mClipView->OffsetY(), color->ToPixel(),
                 IChannelBlend::WeightOf(blend), IChannelBlend::ModeOf(blend));
    return true;
}

bool IGraphics::ForcePixel(const IColor* color, int x, int y) {
    FW_TRACE();
    RAS_IBitmap* view = ClipView();
    if (!color || !view) return true;
    x -= mClipView->OffsetX();
    y -= mClipView->OffsetY();
    if (x < 0 || y < 0 || x >= view->getWidth() || y >= view->getHeight()) return true;
    view->rowAt(y)[x] = color->ToPixel();
    return true;
}

bool IGraphics::DrawLine(const IColor* color, float x1, float y1, float x2, float y2,
                         const IChannelBlend* blend, bool antiAlias) {
    FW_TRACE();
    RAS_IBitmap* view = ClipView();
    if (!color || !view) return true;
    const int ox = mClipView->OffsetX(), oy = mClipView->OffsetY();
    RAS_Line(view, static_cast<int>(x1) - ox, static_cast<int>(y1) - oy,
             static_cast<int>(x2) - ox, static_cast<int>(y2) - oy, color->ToPixel(),
             IChannelBlend::WeightOf(blend), IChannelBlend::ModeOf(blend), antiAlias);
    return true;
}

bool IGraphics::DrawRadialLine(const IColor* color, float cx, float cy, float angle, float rMin,
                               float rMax, const IChannelBlend* blend, bool antiAlias) {
    FW_TRACE();
    const float s = std::sin(angle), c = std::cos(angle);
    return DrawLine(color, cx + s * rMin, cy - c * rMin, cx + s * rMax, cy - c * rMax, blend,
                    antiAlias);
}

bool IGraphics::DrawPlainLine(const IColor* color, int x1, int y1, int x2, int y2) {
    FW_TRACE();
    RAS_IBitmap* view = ClipView();
    if (!color || !view) return true;
    const int ox = mClipView->OffsetX(), oy = mClipView->OffsetY();
    RAS_Line(view, x1 - ox, y1 - oy, x2 - ox, y2 - oy, color->ToPixel(), 1.0f, RAS_MODE_COPY,
             false);
    return true;
}

bool IGraphics::DrawVerticalLine(const IColor* color, int x, int y1, int y2) {
    FW_TRACE();
    return DrawPlainLine(color, x, y1, x, y2);
}

bool IGraphics::DrawHorizontalLine(const IColor* color, int y, int x1, int x2) {
    FW_TRACE();
    return DrawPlainLine(color, x1, y, x2, y);
}

bool IGraphics::DrawRect(const IColor* color, const IRECT* rect) {
    FW_TRACE();
    if (!rect) return true;
    DrawVerticalLine(color, rect->L, rect->T, rect->B);
    DrawVerticalLine(color, rect->R, rect->T, rect->B);
    DrawHorizontalLine(color, rect->T, rect->L, rect->R);
    DrawHorizontalLine(color, rect->B, rect->L, rect->R);
    return true;
}

namespace {

float Fraction(float f) { return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f); }

} // namespace

bool IGraphics::DrawVerticalLine(const IColor* color, const IRECT* rect, float f) {
    FW_TRACE();
    if (!rect) return true;
    const int x = rect->L + static_cast<int>(float(rect->W()) * Fraction(f));
    return DrawVerticalLine(color, x, rect->T, rect->B);
}

bool IGraphics::DrawHorizontalLine(const IColor* color, const IRECT* rect, float f) {
    FW_TRACE();
    if (!rect) return true;
    const int y = rect->B - static_cast<int>(float(rect->H()) * Fraction(f));
    return DrawHorizontalLine(color, y, rect->L, rect->R);
}

bool IGraphics::FillIRect(const IColor* color, const IRECT* rect, const IChannelBlend* blend) {
    FW_TRACE();
    RAS_IBitmap* view = ClipView();
    if (!color || !rect || !view) return true;
    RAS_FillRect(view, rect->L - mClipView->OffsetX(), rect->T - mClipView->OffsetY(), rect->W(),
                 rect->H(), color->ToPixel(), IChannelBlend::WeightOf(blend),
                 IChannelBlend::ModeOf(blend));
    return true;
}

IColor IGraphics::GetPoint(int x, int y) {
    FW_TRACE();
    return IColor::FromPixel(RAS_GetPixel(mDrawBitmap, x, y));
}

// ---- Text ----

bool IGraphics::DrawIText(IText* text, const char* str, IRECT* rect, bool measure) {
    FW_TRACE();
    if (!str || !*str) return true;
    // Without a font for the style nothing is drawn or measured.
    return text && rect && CacheFont(text) && false;
}

bool IGraphics::CacheFont(IText* text) {
    FW_TRACE();
    // Text is drawn by the raster library's cached-glyph font, which this
    // build does not have yet: no style gets a font, so text draws nothing
    // and measures nothing (DrawIText and MeasureIText report false).
    return false;
}
