/*
 * A button that shows frame 1 or 2 of its bitmap and flips its value between the clamp ends on a
 * click. Its rect is one frame tall and is derived from the copied bitmap. Draw compares mValue
 * exactly with mClampHi, so any other value shows frame 1.
 */
#include "framework/IToggleButtonControl.h"

#include "framework/IBitmapControl.h"
#include "framework/IGraphics.h"
#include "framework/Trace.h"

IToggleButtonControl::IToggleButtonControl(IEffectBase* plug, int x, int y, int paramIdx,
                                           const IBitmap* bitmap)
    : IControl(plug,
               IRECT(x, y, x + IBitmapControl::CopyOf(bitmap).W,
                     y + IBitmapControl::CopyOf(bitmap).H / IBitmapControl::CopyOf(bitmap).N),
               paramIdx),
      mBitmap(IBitmapControl::CopyOf(bitmap)) {
    FW_TRACE();
}

void IToggleButtonControl::OnMouseDown(int x, int y, IMouseMod* mod) {
    FW_TRACE();
    if ((mod && mod->A) || !mEnabled) return;
    if (mod && mod->R) {
        PromptUserInput();
        return;
    }
    // A click outside the rect keeps the value but still marks the control dirty.
    if (mRect.Contains(x, y)) mValue = NextValue();
    SetDirty(true);
}

bool IToggleButtonControl::Draw(IGraphics* graphics) {
    FW_TRACE();
    return graphics->DrawBitmap(&mBitmap, &mRect, mValue == mClampHi ? 2 : 1, &mBlend);
}
