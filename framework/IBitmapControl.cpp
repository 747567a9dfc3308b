/*
 * Controls that draw one frame of a copied picture record. Both constructors copy the record
 * through CopyOf, which turns null into an empty picture. Draw turns mValue into a 1-based frame
 * through FrameOf and draws it with the control's blend.
 */
#include "framework/IBitmapControl.h"

#include "framework/IGraphics.h"
#include "framework/Trace.h"

// The height is one vertical frame, H / N: W 50, H 200, N 4 gives a 50 x 50 rect.
IBitmapControl::IBitmapControl(IEffectBase* plug, int x, int y, int paramIdx, const IBitmap* bitmap,
                               int blendMethod)
    : IControl(plug, IRECT(x, y, x + CopyOf(bitmap).W, y + CopyOf(bitmap).H / CopyOf(bitmap).N),
               paramIdx, IChannelBlend(blendMethod)),
      mBitmap(CopyOf(bitmap)) {
    FW_TRACE();
}

IBitmapControl::IBitmapControl(IEffectBase* plug, const IRECT& rect, int paramIdx,
                               const IBitmap* bitmap, const IChannelBlend& blend)
    : IControl(plug, rect, paramIdx, blend), mBitmap(CopyOf(bitmap)) {
    FW_TRACE();
}

int IBitmapControl::FrameOf(const IBitmap& bitmap, double value) {
    FW_TRACE();
    const int n = bitmap.N;
    if (n < 2) return 1;
    // Example: N = 5 and value 0.6 give 2.9, so i = 2 and frame 3 is drawn.
    const int i = static_cast<int>((n - 1) * value + 0.5);
    if (i < 0) return 1;
    return i + 1 < n ? i + 1 : n;
}

bool IBitmapControl::Draw(IGraphics* graphics) {
    FW_TRACE();
    return graphics->DrawBitmap(&mBitmap, &mRect, FrameForValue(), &mBlend);
}
