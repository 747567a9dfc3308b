/*
 * Draws a knob by picking one frame from a vertical strip of N frames according to the value. The
 * control's rect is one frame high.
 */
#include "framework/IKnobMultiControl.h"

#include "framework/IBitmapControl.h"
#include "framework/IGraphics.h"
#include "framework/Trace.h"

namespace {

// One frame's height is the strip's height split into N. Example: H 300 and N 30 give a rect 10
// pixels high.
IRECT FrameRect(int x, int y, const IBitmap& bitmap) {
    return IRECT(x, y, x + bitmap.W, y + bitmap.H / bitmap.N);
}

} // namespace

IKnobMultiControl::IKnobMultiControl(IEffectBase* plug, int x, int y, int paramIdx,
                                     const IBitmap* bitmap, int direction, double gearing)
    : IKnobControl(plug, FrameRect(x, y, IBitmapControl::CopyOf(bitmap)), paramIdx, direction,
                   gearing),
      mBitmap(IBitmapControl::CopyOf(bitmap)) {
    FW_TRACE();
}

bool IKnobMultiControl::Draw(IGraphics* graphics) {
    FW_TRACE();
    // The frame index comes from FrameOf, shared with the bitmap control.
    return graphics->DrawBitmap(&mBitmap, &mRect, IBitmapControl::FrameOf(mBitmap, mValue),
                                &mBlend);
}
