/*
 * Draws a knob as a radial line from the rect's centre. Its angle follows the value linearly
 * between the minimum and maximum angles, and dragging and the wheel come from IKnobControl.
 */
#include "framework/IKnobLineControl.h"

#include "framework/IGraphics.h"
#include "framework/Trace.h"

IKnobLineControl::IKnobLineControl(IEffectBase* plug, const IRECT& rect, int paramIdx,
                                   const IColor& color, double minAngle, double maxAngle,
                                   double innerRadius, double outerRadius, int direction,
                                   double gearing)
    : IKnobControl(plug, rect, paramIdx, direction, gearing,
                   IChannelBlend(IChannelBlend::kBlendClobber)),
      mColor(color), mMinAngle(float(minAngle)), mMaxAngle(float(maxAngle)),
      mInnerRadius(float(innerRadius)),
      mOuterRadius(outerRadius == 0.0 ? 0.5f * rect.W() : float(outerRadius)) {
    FW_TRACE();
}

bool IKnobLineControl::Draw(IGraphics* graphics) {
    FW_TRACE();
    // The centre is computed in floats, so an odd width keeps its half pixel.
    const float cx = 0.5f * (mRect.L + mRect.R), cy = 0.5f * (mRect.T + mRect.B);
    // Example: the default angles ±2.356 with value 0.5 give angle 0, straight up, and value 1
    // gives 2.356.
    const float angle = mMinAngle + float(mValue) * (mMaxAngle - mMinAngle);
    return graphics->DrawRadialLine(&mColor, cx, cy, angle, mInnerRadius, mOuterRadius, &mBlend,
                                    true);
}
