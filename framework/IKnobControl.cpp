/*
 * Turns mouse drags and wheel turns into changes of the control's value. A drag adds its distance
 * divided by the rect's extent and the gearing. A wheel turn adds delta times the step. Both end
 * by marking the control dirty.
 */
#include "framework/IKnobControl.h"

#include "framework/Trace.h"

IKnobControl::IKnobControl(IEffectBase* plug, const IRECT& rect, int paramIdx, int direction,
                           double gearing, const IChannelBlend& blend)
    : IControl(plug, rect, paramIdx, blend), mDirection(direction), mGearing(gearing) {
    FW_TRACE();
}

void IKnobControl::OnMouseDrag(int x, int y, int dX, int dY, IMouseMod* mod) {
    FW_TRACE();
    const double gearing = Fine(mod) ? mGearing * kFineFactor : mGearing;
    if (!(gearing != 0.0)) return;
    // Screen y grows downwards, so T - B (negative) turns upward motion into
    // a rise.
    double distance;
    int extent;
    if (mDirection == kVertical) {
        distance = dY;
        extent = mRect.T - mRect.B;
    } else if (double(dY) * dY < double(dX) * dX) { // squares beyond int's range
        distance = dX;
        extent = mRect.R - mRect.L;
    } else {
        distance = dY;
        // L - R is negative, so an upward drag raises the value just as a rightward one does.
        extent = mRect.L - mRect.R;
    }
    if (extent == 0) return;
    // Example: vertical, rect 50 pixels tall, gearing 4: dragging up 20 pixels gives dY -20 and
    // extent -50, so the value gains 20 / 50 / 4 = 0.1.
    mValue += distance / extent / gearing;
    SetDirty(true);
}

void IKnobControl::OnMouseWheel(int x, int y, IMouseMod* mod, double delta) {
    FW_TRACE();
    mValue += delta * WheelStep(mod);
    SetDirty(true);
}
