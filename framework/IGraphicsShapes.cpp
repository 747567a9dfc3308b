// The graphics context's rotated pictures and round shapes. Their results
// depend on where a bitmap's edges lie (rounded centres, stepped sampling),
// so they draw unclipped into the whole draw bitmap and the pixels outside
// the draw rect are put back (see BeginUnclipped).
#include "framework/IClipBitmap.h"
#include "framework/IGraphics.h"
#include "framework/Trace.h"
#include "raster/RAS_Arc.h"
#include "raster/RAS_Blit.h"
#include "raster/RAS_Circle.h"
#include "raster/RAS_Fill.h"
#include "raster/RAS_RotatedBlit.h"

#include <cmath>

namespace {

// Only DrawRotatedMask uses this in this file, to turn its angle from degrees into radians.
constexpr double kPi = 3.14159265358979323846;

// The mode word of the rotating blits: bilinear, and source-alpha copy
// without a blend or for a method outside the table.
int RotatedMode(const IChannelBlend* blend) {
    // ModeWord is asked only for methods between kBlendClobber and kBlendHSVAdjust; a null blend
    // or a method outside that range falls back to a plain source-alpha copy.
    const bool inTable = blend && blend->mMethod >= IChannelBlend::kBlendClobber &&
                         blend->mMethod <= IChannelBlend::kBlendHSVAdjust;
    // Bilinear filtering is added in both cases, so rotated edges are always interpolated.
    return (inTable ? IChannelBlend::ModeWord(blend->mMethod) : RAS_MODE_USE_SOURCE_ALPHA) |
           RAS_MODE_FILTER_BILINEAR;
}

// What a circle of radius r around (cx, cy) can touch, with a pixel to spare
// for rounding and anti-aliasing.
// Non-finite values give bounds that miss every draw rect.
IRECT CircleBounds(float cx, float cy, float r) {
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r)) return IRECT();
    // The radius counts by its size, so a negative r gives the same bounds. Example: cx 10.5, cy
    // 20, r 3 give reach 5 and the rect 5, 15, 17, 26.
    const float reach = std::fabs(r) + 2.0f;
    // R and B lie one past the last pixel, as dest's L + w does below, so the +1 keeps the ceiling
    // pixel inside the bounds.
    return IRECT(IGraphics::ToCoord(std::floor(cx - reach)),
                 IGraphics::ToCoord(std::floor(cy - reach)),
                 IGraphics::ToCoord(std::ceil(cx + reach)) + 1,
                 IGraphics::ToCoord(std::ceil(cy + reach)) + 1);
}

} // namespace

bool IGraphics::DrawRotatedBitmap(const IBitmap* bitmap, int cx, int cy, double angle, int yOffset,
                                  const IChannelBlend* blend) {
    FW_TRACE();
    // A missing bitmap or one without pixels draws nothing and still reports success.
    if (!bitmap || !bitmap->mData) return true;
    const int w = bitmap->W, h = bitmap->H;
    // The bitmap is centred on (cx, cy), shifted down by yOffset. Example: w 5, h 4, cx 10, cy 10
    // give 8, 8, 13, 12; integer halving puts an odd width's extra column right of centre.
    const IRECT dest(cx - w / 2, cy - h / 2 + yOffset, cx - w / 2 + w, cy - h / 2 + yOffset + h);
    // EndUnclipped runs only after a non-null target, so every successful BeginUnclipped is paired
    // with it.
    RAS_IBitmap* target = BeginUnclipped(dest);
    if (!target) return true;
    // The whole source, 0,0 to w,h, is rotated into dest, and the angle goes through as given.
    RAS_RotatedBlit(target, bitmap->mData, dest.L, dest.T, w, h, 0.0f, 0.0f, float(w), float(h),
                    static_cast<float>(angle), false, IChannelBlend::WeightOf(blend),
                    RotatedMode(blend), 0.0f, 0.0f);
    EndUnclipped();
    return true;
}

bool IGraphics::DrawRotatedMask(const IBitmap* base, const IBitmap* mask, const IBitmap* top, int x,
                                int y, double angle, const IChannelBlend* blend) {
    FW_TRACE();
    RAS_IBitmap* view = ClipView();
    // mTmpBitmap is the scratch picture the mask is composed in; any of these missing draws
    // nothing but still returns true.
    if (!base || !mask || !top || !mTmpBitmap || !view) return true;
    const int w = base->W, h = base->H;
    // The scratch bitmap is overwritten here, so nothing from an earlier call survives.
    RAS_Copy(mTmpBitmap, base->mData);
    // Keep the base's colour, drop its alpha: the mask's alpha takes its place.
    RAS_ClearRect(mTmpBitmap, 0, 0, w, h, 0xffffff, 0);
    // Example: 90 degrees become about 1.5708 radians.
    const float radians = static_cast<float>(angle * kPi / 180.0);
    // Both offsets follow the width's parity: w 5 gives -0.5 on x and y, and the height's parity
    // is not consulted.
    const float centre = (w & 1) ? -0.5f : 0.0f;
    // Adding the mask onto alpha 0 makes the mask's alpha the composed alpha.
    RAS_RotatedBlit(
        mTmpBitmap, mask->mData, 0, 0, w, h, 0.0f, 0.0f, float(w), float(h), radians, false, 1.0f,
        RAS_MODE_USE_SOURCE_ALPHA | RAS_MODE_FILTER_BILINEAR | RAS_MODE_ADD, centre, centre);
    // The top picture is rotated the same way and blended over the masked base by its own alpha.
    RAS_RotatedBlit(mTmpBitmap, top->mData, 0, 0, w, h, 0.0f, 0.0f, float(w), float(h), radians,
                    false, 1.0f, RAS_MODE_USE_SOURCE_ALPHA | RAS_MODE_FILTER_BILINEAR, centre,
                    centre);
    // A whole-pixel blit: the clip view clips it exactly.
    RAS_BlitArea(view, mTmpBitmap, x - mClipView->OffsetX(), y - mClipView->OffsetY(), 0, 0, w, h,
                 IChannelBlend::WeightOf(blend), IChannelBlend::ModeOf(blend));
    return true;
}

bool IGraphics::DrawArc(const IColor* color, float cx, float cy, float r, float angle1,
                        float angle2, const IChannelBlend* blend, bool antiAlias) {
    FW_TRACE();
    // A null colour skips BeginUnclipped entirely; only the circle's bounds are drawn unclipped
    // and restored.
    RAS_IBitmap* target = color ? BeginUnclipped(CircleBounds(cx, cy, r)) : nullptr;
    if (!target) return true;
    RAS_Arc(target, cx, cy, r, angle1, angle2, color->ToPixel(), IChannelBlend::WeightOf(blend),
            IChannelBlend::ModeOf(blend), antiAlias);
    EndUnclipped();
    return true;
}

bool IGraphics::DrawCircle(const IColor* color, float cx, float cy, float r,
                           const IChannelBlend* blend, bool antiAlias) {
    FW_TRACE();
    RAS_IBitmap* target = color ? BeginUnclipped(CircleBounds(cx, cy, r)) : nullptr;
    if (!target) return true;
    RAS_Circle(target, cx, cy, r, color->ToPixel(), IChannelBlend::WeightOf(blend),
               IChannelBlend::ModeOf(blend), antiAlias);
    EndUnclipped();
    return true;
}

bool IGraphics::DrawRoundRect(const IColor* color, const IRECT* rect, const IChannelBlend* blend,
                              int cornerRadius, bool antiAlias) {
    FW_TRACE();
    // The margin of 2 leaves room for anti-aliased edges outside the rect.
    RAS_IBitmap* target = color && rect ? BeginUnclipped(Grown(*rect, 2, 2)) : nullptr;
    if (!target) return true;
    RAS_RoundRect(target, float(rect->L), float(rect->T), float(rect->W()), float(rect->H()),
                  cornerRadius, color->ToPixel(), IChannelBlend::WeightOf(blend),
                  IChannelBlend::ModeOf(blend), antiAlias);
    EndUnclipped();
    return true;
}

bool IGraphics::FillRoundRect(const IColor* color, const IRECT* rect, const IChannelBlend* blend,
                              int cornerRadius, bool antiAlias) {
    FW_TRACE();
    RAS_IBitmap* target = color && rect ? BeginUnclipped(Grown(*rect, 2, 2)) : nullptr;
    if (!target) return true;
    const int l = rect->L, t = rect->T, w = rect->W(), h = rect->H();
    const int cr = cornerRadius;
    const RAS_pixel pixel = color->ToPixel();
    const float weight = IChannelBlend::WeightOf(blend);
    const int mode = IChannelBlend::ModeOf(blend);
    // Three bands (top, middle, bottom) and the four corner discs.
    RAS_FillRect(target, l + cr, t, w - 2 * cr, cr, pixel, weight, mode);
    RAS_FillRect(target, l, t + cr, w, h - 2 * cr, pixel, weight, mode);
    RAS_FillRect(target, l + cr, t + h - cr, w - 2 * cr, cr, pixel, weight, mode);
    // The last column is l + w - 1, so a disc centred cr inside it ends on the rect's edge: 0 + 20
    // - 1 - 3 = 16, and 16 + 3 = 19.
    const float left = float(l + cr), right = float(l + w - 1 - cr);
    const float top = float(t + cr), bottom = float(t + h - 1 - cr);
    RAS_FillCircle(target, left, top, float(cr), pixel, weight, mode, antiAlias);
    RAS_FillCircle(target, right, top, float(cr), pixel, weight, mode, antiAlias);
    RAS_FillCircle(target, left, bottom, float(cr), pixel, weight, mode, antiAlias);
    RAS_FillCircle(target, right, bottom, float(cr), pixel, weight, mode, antiAlias);
    EndUnclipped();
    return true;
}

bool IGraphics::FillCircle(const IColor* color, int cx, int cy, float r, const IChannelBlend* blend,
                           bool antiAlias) {
    FW_TRACE();
    // The integer centre is used as a float both for the bounds and for the fill.
    RAS_IBitmap* target = color ? BeginUnclipped(CircleBounds(float(cx), float(cy), r)) : nullptr;
    if (!target) return true;
    RAS_FillCircle(target, float(cx), float(cy), r, color->ToPixel(),
                   IChannelBlend::WeightOf(blend), IChannelBlend::ModeOf(blend), antiAlias);
    EndUnclipped();
    return true;
}
