#include "framework/IKnobRotatingMaskControl.h"

#include "framework/IBitmapControl.h"
#include "framework/IGraphics.h"
#include "framework/Trace.h"

// Draws a knob from three copied pictures: a fixed base, a mask and a top, combined by
// DrawRotatedMask at an angle that follows the value. The rect is the base's size, and the
// constructor takes no direction or gearing.
IKnobRotatingMaskControl::IKnobRotatingMaskControl(IEffectBase* plug, int x, int y, int paramIdx,
                                                   const IBitmap* base, const IBitmap* mask,
                                                   const IBitmap* top, double minAngle,
                                                   double maxAngle)
    : IKnobControl(
          plug, IRECT(x, y, x + IBitmapControl::CopyOf(base).W, y + IBitmapControl::CopyOf(base).H),
          paramIdx),
      mBase(IBitmapControl::CopyOf(base)), mMask(IBitmapControl::CopyOf(mask)),
      mTop(IBitmapControl::CopyOf(top)), mMinAngle(minAngle), mMaxAngle(maxAngle) {
    FW_TRACE();
}

bool IKnobRotatingMaskControl::Draw(IGraphics* graphics) {
    FW_TRACE();
    // Example: with -135 to 135, value 0.5 gives 0 degrees and value 1 gives 135.
    const double angle = mMinAngle + mValue * (mMaxAngle - mMinAngle);
    // Placed by the rect's top-left corner rather than its centre.
    return graphics->DrawRotatedMask(&mBase, &mMask, &mTop, mRect.L, mRect.T, angle, &mBlend);
}
