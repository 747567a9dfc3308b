/*
 * Each click or double-click advances the value by one frame.
 */
#include "framework/ISwitchControl.h"

#include "framework/Trace.h"

ISwitchControl::ISwitchControl(IEffectBase* plug, int x, int y, int paramIdx, const IBitmap* bitmap,
                               int blendMethod)
    : IBitmapControl(plug, x, y, paramIdx, bitmap, blendMethod) {
    FW_TRACE();
}

void ISwitchControl::OnMouseDown(int x, int y, IMouseMod* mod) {
    FW_TRACE();
    IControl::OnMouseDown(x, y, mod);
    if (mod && mod->A) return;
    Step();
}

void ISwitchControl::Step() {
    FW_TRACE();
    mValue += mBitmap.N < 2 ? 1.0 : 1.0 / (mBitmap.N - 1);
    // With 3 frames the value goes 0, 0.5, 1, and then 1.5 wraps to 0. With one frame it goes 0,
    // 1, 0.
    if (mValue > 1.001) mValue = 0.0; // the slack absorbs the steps' rounding
    SetDirty(true);
}
