/*
 * Converts mouse positions along a track into a 0..1 value and back into a handle position. The
 * constructor sizes the control rectangle from the track length and the handle bitmap's frame, and
 * records the handle's extent along the track. GetHandleRECT and SnapToMouse both work on the
 * travel (track length minus handle size), so drawing and dragging agree. Presses, drags and the
 * wheel change mValue and mark it dirty, and Draw paints the handle at the rectangle for the
 * current value.
 */
#include "framework/IFaderControl.h"

#include "framework/IBitmapControl.h"
#include "framework/IGraphics.h"
#include "framework/IKnobControl.h"
#include "framework/Trace.h"

namespace {

// A vertical track is one handle frame wide and len tall; a horizontal one is len wide and one
// frame tall.
IRECT Track(int x, int y, int len, const IBitmap& handle, int direction) {
    return direction == IFaderControl::kVertical ? IRECT(x, y, x + handle.FrameWidth(), y + len)
                                                 : IRECT(x, y, x + len, y + handle.FrameHeight());
}

} // namespace

IFaderControl::IFaderControl(IEffectBase* plug, int x, int y, int len, int paramIdx,
                             const IBitmap* handle, int direction, bool onlyHandle)
    : IControl(plug, Track(x, y, len, IBitmapControl::CopyOf(handle), direction), paramIdx),
      mLen(len), mHandleSize(direction == kVertical ? IBitmapControl::CopyOf(handle).FrameHeight()
                                                    : IBitmapControl::CopyOf(handle).FrameWidth()),
      mHandle(IBitmapControl::CopyOf(handle)), mDirection(direction), mOnlyHandle(onlyHandle) {
    FW_TRACE();
}

IRECT IFaderControl::GetHandleRECT(double value) const {
    FW_TRACE();
    const int travel = mLen - mHandleSize;
    if (mDirection == kVertical) {
        // Value 1 puts the handle at the top. With len 100 and a 20-pixel handle, value 0.25 puts
        // its top at mRect.T + 60.
        const int t = mRect.T + int((1.0 - value) * travel);
        return IRECT(mRect.L, t, mRect.L + mHandle.FrameWidth(), t + mHandleSize);
    }
    const int l = mRect.L + int(value * travel);
    return IRECT(l, mRect.T, l + mHandleSize, mRect.T + mHandle.FrameHeight());
}

void IFaderControl::SnapToMouse(int x, int y) {
    FW_TRACE();
    const int travel = mLen - mHandleSize;
    if (travel <= 0) return; // a handle that fills the track cannot move
    // This is the inverse of GetHandleRECT with the mouse at the handle's centre. With len 100 and
    // a 20-pixel handle, y = T + 70 gives 1 - 60/80 = 0.25.
    if (mDirection == kVertical)
        mValue = 1.0 - double(y - mRect.T - mHandleSize / 2) / travel;
    else
        mValue = double(x - mRect.L - mHandleSize / 2) / travel;
    SetDirty(true);
}

void IFaderControl::OnMouseDown(int x, int y, IMouseMod* mod) {
    FW_TRACE();
    // A press with alt held does nothing. The right button opens the prompt instead of moving the
    // handle.
    if (mod && mod->A) return;
    if (mod && mod->R) {
        PromptUserInput();
        return;
    }
    SnapToMouse(x, y);
}

void IFaderControl::OnMouseDrag(int x, int y, int dX, int dY, IMouseMod* mod) {
    FW_TRACE();
    SnapToMouse(x, y);
}

void IFaderControl::OnMouseWheel(int x, int y, IMouseMod* mod, double delta) {
    FW_TRACE();
    // delta scales the knob's wheel step, so two notches move twice as far.
    mValue += delta * IKnobControl::WheelStep(mod);
    SetDirty(true);
}

bool IFaderControl::IsHit(int x, int y) {
    FW_TRACE();
    // With onlyHandle, only the handle's rectangle at the current value responds; otherwise the
    // whole target rectangle does.
    return mOnlyHandle ? GetHandleRECT().Contains(x, y) : mTargetRect.Contains(x, y);
}

bool IFaderControl::Draw(IGraphics* graphics) {
    FW_TRACE();
    const IRECT handle = GetHandleRECT();
    // Frame 1 of the handle bitmap is always drawn.
    return graphics->DrawBitmap(&mHandle, &handle, 1, &mBlend);
}
