/*
 * Switch picture shown only while on, with its hit area swapped between the given area and the
 * control's rect.
 */
#include "framework/IBitmapOverlayControl.h"

#include "framework/Trace.h"

IBitmapOverlayControl::IBitmapOverlayControl(IEffectBase* plug, int x, int y, int paramIdx,
                                             const IBitmap* bitmap, const IRECT& area)
    : ISwitchControl(plug, x, y, paramIdx, bitmap), mArea(area) {
    FW_TRACE();
}

bool IBitmapOverlayControl::Draw(IGraphics* graphics) {
    FW_TRACE();
    // Off: hit only inside mArea, nothing drawn.
    if (mValue < 0.5) {
        mTargetRect = mArea;
        return true;
    }
    mTargetRect = mRect;
    return IBitmapControl::Draw(graphics);
}
