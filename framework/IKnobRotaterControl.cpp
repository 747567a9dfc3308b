/*
 * Draws a knob as one picture rotated about the rect's centre by an angle taken linearly from the
 * value. The rect is the picture's full size.
 */
#include "framework/IKnobRotaterControl.h"

#include "framework/IBitmapControl.h"
#include "framework/IGraphics.h"
#include "framework/Trace.h"

IKnobRotaterControl::IKnobRotaterControl(IEffectBase* plug, int x, int y, int paramIdx,
                                         const IBitmap* bitmap, double minAngle, double maxAngle,
                                         int yOffset, int direction, double gearing)
    : IKnobControl(
          plug,
          IRECT(x, y, x + IBitmapControl::CopyOf(bitmap).W, y + IBitmapControl::CopyOf(bitmap).H),
          paramIdx, direction, gearing),
      mBitmap(IBitmapControl::CopyOf(bitmap)), mMinAngle(minAngle), mMaxAngle(maxAngle),
      mYOffset(yOffset) {
    FW_TRACE();
}

bool IKnobRotaterControl::Draw(IGraphics* graphics) {
    FW_TRACE();
    // This is integer division, so an odd extent puts the centre half a pixel up or left.
    const int cx = (mRect.L + mRect.R) / 2, cy = (mRect.T + mRect.B) / 2;
    // Example: the default -135 to 135 degrees with value 0.25 give -67.5 degrees.
    const double angle = mMinAngle + mValue * (mMaxAngle - mMinAngle);
    return graphics->DrawRotatedBitmap(&mBitmap, cx, cy, angle, mYOffset, &mBlend);
}
