// The graphics context's pictures, drawing primitives and text. Every
// primitive draws through the clip view: the draw bitmap seen through the
// draw rect, so the raster library's own clipping to a bitmap's edges clips
// to the draw rect; coordinates move by the draw rect's top-left.
#include "framework/IBitmapCache.h"
#include "framework/IClipBitmap.h"
#include "framework/IFontCache.h"
#include "framework/IGraphics.h"
#include "framework/Trace.h"
#include "raster/RAS_Blit.h"
#include "raster/RAS_Fill.h"
#include "raster/RAS_Line.h"
#include "raster/RAS_MemBitmap.h"
#include "raster/RAS_PixelOps.h"
#include "raster/RAS_Polygon.h"
#include "raster/RAS_ScaledBlit.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

// ---- Pictures ----

IBitmap IGraphics::Describe(RAS_IBitmap* bitmap, int nStates, bool framesAreHorizontal) {
    // A null bitmap gives a 0 x 0 record, which is how a failed load stays visible to callers
    // without a separate error.
    FW_TRACE();
    return IBitmap(bitmap, bitmap ? bitmap->getWidth() : 0, bitmap ? bitmap->getHeight() : 0,
                   nStates, framesAreHorizontal);
}

// Every context in the process shares the one bitmap cache, so the first context to ask for an id
// loads it and later requests, from any context, get the cached pointer.
IBitmap IGraphics::LoadIBitmap(int id, const char* name, int nStates, bool framesAreHorizontal) {
    FW_TRACE();
    IBitmapCache& cache = IBitmapCache::Get();
    // One lookup-and-load at a time, so two contexts never load one id twice.
    KIT_Mutex::ScopedLock lock(cache.GetMutex());
    bool found = false;
    // The found flag tells a cached null (an earlier failed load) from an id never seen, so a
    // picture that failed to load is not loaded again on every call.
    RAS_IBitmap* bitmap = cache.Find(id, &found);
    if (!found) {
        bitmap = OSLoadBitmap(id, name);
        // When the cache refuses the entry, the record is made from null, giving the caller a 0 x
        // 0 picture.
        if (!cache.Add(id, bitmap)) bitmap = nullptr;
    }
    return Describe(bitmap, nStates, framesAreHorizontal);
}

// The whole source (0, 0, W, H) is stretched into the new w x h bitmap at full weight; frame count
// and orientation are copied unchanged, so each frame scales with the strip.
IBitmap IGraphics::ScaleBitmap(const IBitmap* bitmap, int w, int h) {
    FW_TRACE();
    if (!bitmap) return IBitmap();
    RAS_MemBitmap* scaled = new (std::nothrow) RAS_MemBitmap(w, h, kLineAlign);
    if (!scaled) return IBitmap();
    RAS_ScaledBlit(scaled, bitmap->mData, 0, 0, w, h, 0.0f, 0.0f, float(bitmap->W),
                   float(bitmap->H), 1.0f, RAS_MODE_FILTER_BILINEAR);
    if (!IBitmapCache::Get().Add(-1, scaled)) return IBitmap();
    return Describe(scaled, bitmap->N, bitmap->mFramesAreHorizontal);
}

// The copy takes rect's area from the source at its L, T corner, at full weight in plain copy; the
// new picture keeps the source's frame count.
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

// The bitmap is registered under -1, which keeps it out of any id lookup while the cache still
// frees it in EmptyCaches or ReleaseBitmap.
void IGraphics::RetainBitmap(RAS_IBitmap* bitmap) {
    FW_TRACE();
    IBitmapCache::Get().Add(-1, bitmap);
}

// The cache entry is found by the bitmap's data pointer, not by id, so scaled and cropped copies
// stored under -1 can be released too.
void IGraphics::ReleaseBitmap(const IBitmap* bitmap) {
    FW_TRACE();
    if (bitmap) IBitmapCache::Get().Remove(bitmap->mData);
}

void IGraphics::EmptyCaches() {
    FW_TRACE();
    IFontCache::Get().EmptyAll();
    IBitmapCache::Get().EmptyAll();
}

// ---- Drawing primitives ----

RAS_IBitmap* IGraphics::ClipView() {
    // The target is set again on every call because the draw bitmap and the draw rect can change
    // between primitives; no bits means the draw rect leaves nothing visible, and callers then
    // draw nothing.
    FW_TRACE();
    if (!mClipView) return nullptr;
    mClipView->SetTarget(mDrawBitmap, mDrawRECT);
    return mClipView->getBits() ? mClipView : nullptr;
}

// The area is cleared first so that an early return leaves EndUnclipped with nothing to restore.
RAS_IBitmap* IGraphics::BeginUnclipped(const IRECT& bounds) {
    FW_TRACE();
    mSavedArea.Clear();
    if (!mDrawBitmap || !mDrawBitmap->getBits()) return nullptr;
    const IRECT bitmap(0, 0, mDrawBitmap->getWidth(), mDrawBitmap->getHeight());
    const IRECT visible = mDrawRECT.Intersect(bitmap);
    if (visible.Intersect(bounds).Empty()) return nullptr;
    // Only the part of bounds inside the bitmap is saved, because the raster library clips to the
    // bitmap's edges and cannot write beyond them.
    const IRECT area = bounds.Intersect(bitmap);
    // Already inside the draw rect: nothing outside it can change.
    if (area.Intersect(visible) == area) return mDrawBitmap;
    const int64_t n = int64_t(area.W()) * area.H();
    // The buffer only grows; the size is checked again after Resize, so a failed allocation shows
    // up as a buffer that is still too small.
    if (mSaved.GetSize() < n) mSaved.Resize(n, false);
    if (mSaved.GetSize() < n) return nullptr;
    RAS_pixel* saved = mSaved.Get();
    // Saved rows are packed at a stride of area.W(), which EndUnclipped walks with the same
    // stride.
    for (int y = area.T; y < area.B; ++y, saved += area.W())
        std::memcpy(saved, mDrawBitmap->rowAt(y) + area.L, sizeof(RAS_pixel) * size_t(area.W()));
    mSavedArea = area;
    return mDrawBitmap;
}

// Pixels inside the draw rect keep the new drawing; all others in the saved area get their old
// values back. For area (0,0,10,4) and a draw rect of (3,1,7,3), rows 0 and 3 are restored whole,
// and rows 1 and 2 only in columns 0..2 and 7..9.
void IGraphics::EndUnclipped() {
    FW_TRACE();
    const IRECT area = mSavedArea;
    if (area.Empty()) return;
    mSavedArea.Clear();
    const IRECT keep = area.Intersect(mDrawRECT);
    const RAS_pixel* saved = mSaved.Get();
    for (int y = area.T; y < area.B; ++y, saved += area.W()) {
        RAS_pixel* row = mDrawBitmap->rowAt(y);
        if (keep.Empty() || y < keep.T || y >= keep.B) {
            std::memcpy(row + area.L, saved, sizeof(RAS_pixel) * size_t(area.W()));
            continue;
        }
        std::memcpy(row + area.L, saved, sizeof(RAS_pixel) * size_t(keep.L - area.L));
        std::memcpy(row + keep.R, saved + (keep.R - area.L),
                    sizeof(RAS_pixel) * size_t(area.R - keep.R));
    }
}

bool IGraphics::DrawBitmap(const IBitmap* bitmap, const IRECT* dest, int frame,
                           const IChannelBlend* blend) {
    FW_TRACE();
    if (!bitmap || !dest) return true;
    int srcX = 0, srcY = 0;
    // The strip offset is rounded to the nearest pixel. For a vertical strip H = 120 with N = 4,
    // frame 3 gives 2 * 120 / 4 + 0.5 = 60.5, so srcY = 60. Frames 0 and 1 keep offset 0, and
    // frame 5 gives 120, past the picture's end.
    if (bitmap->N >= 2 && frame >= 2) {
        const double extent = bitmap->mFramesAreHorizontal ? bitmap->W : bitmap->H;
        const double offset = (frame - 1) * extent / bitmap->N + 0.5;
        // A frame number far past N (a counter, a value out of range) puts
        // the strip beyond int's reach, and so beyond any picture: nothing
        // to draw, as for every frame past N. Tested before the conversion,
        // which would be undefined there.
        if (!(offset > double(INT_MIN) - 1.0 && offset < double(INT_MAX) + 1.0)) return true;
        (bitmap->mFramesAreHorizontal ? srcX : srcY) = static_cast<int>(offset);
    }
    return DrawBitmap(bitmap, dest, srcX, srcY, blend);
}

bool IGraphics::DrawBitmap(const IBitmap* bitmap, const IRECT* dest, int srcX, int srcY,
                           const IChannelBlend* blend) {
    FW_TRACE();
    RAS_IBitmap* view = ClipView();
    if (!bitmap || !dest || !view) return true;
    // Cut to the view (the draw rect within the draw bitmap), so that the
    // destination position and size are small; the source corner moves by
    // as much as the destination's, in 64 bits.
    const IRECT viewRect(mClipView->OffsetX(), mClipView->OffsetY(),
                         mClipView->OffsetX() + view->getWidth(),
                         mClipView->OffsetY() + view->getHeight());
    const IRECT area = dest->Intersect(viewRect);
    if (area.Empty()) return true;
    // Example: dest.L = -10 with the view starting at 0 gives area.L = 0, so with srcX = 0 the
    // copy starts at source column 10, as the uncut blit would have done.
    const int64_t x = int64_t(srcX) + area.L - dest->L, y = int64_t(srcY) + area.T - dest->T;
    // Beyond int's range the source area lies wholly outside any picture
    // (or, to its left or above, moves the drawing wholly off the view).
    if (x < INT_MIN || x > INT_MAX || y < INT_MIN || y > INT_MAX) return true;
    // The destination is given relative to the view, whose origin is the draw rect's top-left
    // inside the draw bitmap.
    RAS_BlitArea(view, bitmap->mData, area.L - viewRect.L, area.T - viewRect.T, int(x), int(y),
                 area.W(), area.H(), IChannelBlend::WeightOf(blend), IChannelBlend::ModeOf(blend));
    return true;
}

bool IGraphics::DrawPoint(const IColor* color, float x, float y, const IChannelBlend* blend,
                          bool antiAlias) {
    FW_TRACE();
    RAS_IBitmap* view = ClipView();
    if (!color || !view) return true;
    // Adding 0.5 before truncation rounds positive coordinates to the nearest pixel; the raster
    // library drops a pixel that falls outside the view.
    RAS_PutPixel(view, ToCoord(x + 0.5f) - mClipView->OffsetX(),
                 ToCoord(y + 0.5f) - mClipView->OffsetY(), color->ToPixel(),
                 IChannelBlend::WeightOf(blend), IChannelBlend::ModeOf(blend));
    return true;
}

bool IGraphics::ForcePixel(const IColor* color, int x, int y) {
    FW_TRACE();
    RAS_IBitmap* view = ClipView();
    if (!color || !view) return true;
    x -= mClipView->OffsetX();
    y -= mClipView->OffsetY();
    // The pixel is written straight into the row, bypassing the raster library's clipping, so the
    // view's bounds are checked here.
    if (x < 0 || y < 0 || x >= view->getWidth() || y >= view->getHeight()) return true;
    view->rowAt(y)[x] = color->ToPixel();
    return true;
}

bool IGraphics::DrawLine(const IColor* color, float x1, float y1, float x2, float y2,
                         const IChannelBlend* blend, bool antiAlias) {
    FW_TRACE();
    const int ix1 = ToCoord(x1), iy1 = ToCoord(y1), ix2 = ToCoord(x2), iy2 = ToCoord(y2);
    // A null colour skips BeginUnclipped, so no pixels are saved and EndUnclipped is not owed.
    RAS_IBitmap* bitmap = color ? BeginUnclipped(LineBounds(ix1, iy1, ix2, iy2)) : nullptr;
    if (!bitmap) return true;
    RAS_Line(bitmap, ix1, iy1, ix2, iy2, color->ToPixel(), IChannelBlend::WeightOf(blend),
             IChannelBlend::ModeOf(blend), antiAlias);
    EndUnclipped();
    return true;
}

bool IGraphics::DrawRadialLine(const IColor* color, float cx, float cy, float angle, float rMin,
                               float rMax, const IChannelBlend* blend, bool antiAlias) {
    FW_TRACE();
    // A positive angle moves clockwise from straight up, because y grows downwards. Example: angle
    // pi/2 gives s = 1 and c = 0, so the line runs to the right of the centre from cx + rMin to cx
    // + rMax.
    const float s = std::sin(angle), c = std::cos(angle);
    return DrawLine(color, cx + s * rMin, cy - c * rMin, cx + s * rMax, cy - c * rMax, blend,
                    antiAlias);
}

bool IGraphics::DrawPlainLine(const IColor* color, int x1, int y1, int x2, int y2) {
    FW_TRACE();
    RAS_IBitmap* bitmap = color ? BeginUnclipped(LineBounds(x1, y1, x2, y2)) : nullptr;
    if (!bitmap) return true;
    RAS_Line(bitmap, x1, y1, x2, y2, color->ToPixel(), 1.0f, RAS_MODE_COPY, false);
    EndUnclipped();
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
    // Each edge is drawn at the rect's own L, R, T and B coordinates, so the right and bottom
    // lines sit on R and B.
    DrawVerticalLine(color, rect->L, rect->T, rect->B);
    DrawVerticalLine(color, rect->R, rect->T, rect->B);
    DrawHorizontalLine(color, rect->T, rect->L, rect->R);
    DrawHorizontalLine(color, rect->B, rect->L, rect->R);
    return true;
}

int IGraphics::ToCoord(float v) {
    FW_TRACE();
    // 2^24 is the largest magnitude float holds every integer up to, so every clamped value
    // converts to int exactly, and with no overflow. Conversion truncates toward zero: -1.5 gives
    // -1.
    constexpr float kReach = 1 << 24;
    // Only NaN compares unequal to itself.
    if (!(v == v)) return 0;
    return static_cast<int>(std::clamp(v, -kReach, kReach));
}

IRECT IGraphics::LineBounds(int x1, int y1, int x2, int y2) {
    FW_TRACE();
    const int xs[2] = {x1, x2}, ys[2] = {y1, y2};
    return PointBounds(xs, ys, 2);
}

IRECT IGraphics::PointBounds(const int* x, const int* y, int n) {
    FW_TRACE();
    // One pixel beyond the points on every side, for anti-aliased edges.
    int l = x[0], t = y[0], r = x[0], b = y[0];
    for (int i = 1; i < n; ++i) {
        l = std::min(l, x[i]);
        r = std::max(r, x[i]);
        t = std::min(t, y[i]);
        b = std::max(b, y[i]);
    }
    // The right and bottom edges are exclusive, so growing them by 2 reaches one pixel past the
    // last point. Example: (10,5) to (20,8) gives (9,4,22,10), covering columns 9 through 21.
    return Grown(IRECT(l, t, r, b), 1, 2);
}

IRECT IGraphics::Grown(const IRECT& rect, int before, int after) {
    FW_TRACE();
    // In 64 bits, then held within int's range: edges near its ends stay put.
    const auto move = [](int edge, int by) {
        // Example: an edge at INT_MAX - 1 moved by 2 stops at INT_MAX instead of wrapping round to
        // a negative value.
        return int(std::clamp<int64_t>(int64_t(edge) + by, INT32_MIN, INT32_MAX));
    };
    return IRECT(move(rect.L, -before), move(rect.T, -before), move(rect.R, after),
                 move(rect.B, after));
}

namespace {

// NaN counts as 0.
float Fraction(float f) {
    // Any comparison with NaN is false, so NaN falls through to 0.
    return f > 0.0f ? (f > 1.0f ? 1.0f : f) : 0.0f;
}

} // namespace

bool IGraphics::DrawVerticalLine(const IColor* color, const IRECT* rect, float f) {
    FW_TRACE();
    if (!rect) return true;
    // Example: L = 10, W = 40, f = 0.5 gives x = 30; f = 1 puts the line on R.
    const int x = rect->L + ToCoord(float(rect->W()) * Fraction(f));
    return DrawVerticalLine(color, x, rect->T, rect->B);
}

bool IGraphics::DrawHorizontalLine(const IColor* color, const IRECT* rect, float f) {
    FW_TRACE();
    if (!rect) return true;
    // The row B - H f, truncated as a whole (B - trunc(H f) lands a row low).
    const int y = ToCoord(float(rect->B) - float(rect->H()) * Fraction(f));
    return DrawHorizontalLine(color, y, rect->L, rect->R);
}

bool IGraphics::FillIRect(const IColor* color, const IRECT* rect, const IChannelBlend* blend) {
    FW_TRACE();
    RAS_IBitmap* view = ClipView();
    if (!color || !rect || !view) return true;
    // A fill is the same whether or not it is cut, so it goes through the clip view, where the
    // raster library's edge clipping does the cutting.
    RAS_FillRect(view, rect->L - mClipView->OffsetX(), rect->T - mClipView->OffsetY(), rect->W(),
                 rect->H(), color->ToPixel(), IChannelBlend::WeightOf(blend),
                 IChannelBlend::ModeOf(blend));
    return true;
}

bool IGraphics::FillTriangle(const IColor* color, int x1, int y1, int x2, int y2, int x3, int y3,
                             const IChannelBlend* blend) {
    FW_TRACE();
    const int xs[3] = {x1, x2, x3}, ys[3] = {y1, y2, y3};
    RAS_IBitmap* bitmap = color ? BeginUnclipped(PointBounds(xs, ys, 3)) : nullptr;
    if (!bitmap) return true;
    RAS_FillTriangle(bitmap, x1, y1, x2, y2, x3, y3, color->ToPixel(),
                     IChannelBlend::WeightOf(blend), IChannelBlend::ModeOf(blend));
    EndUnclipped();
    return true;
}

bool IGraphics::FillIConvexPolygon(const IColor* color, int* x, int* y, int npoints,
                                   const IChannelBlend* blend) {
    FW_TRACE();
    // npoints is checked before PointBounds, because PointBounds reads the first point
    // unconditionally.
    if (!color || !x || !y || npoints <= 0) return true;
    RAS_IBitmap* bitmap = BeginUnclipped(PointBounds(x, y, npoints));
    if (!bitmap) return true;
    RAS_FillConvexPolygon(bitmap, x, y, npoints, color->ToPixel(), IChannelBlend::WeightOf(blend),
                          IChannelBlend::ModeOf(blend));
    EndUnclipped();
    return true;
}

IColor IGraphics::GetPoint(int x, int y) {
    FW_TRACE();
    // Coordinates are in the whole draw bitmap, not the clip view, so the draw rect does not limit
    // what can be read.
    return IColor::FromPixel(RAS_GetPixel(mDrawBitmap, x, y));
}
