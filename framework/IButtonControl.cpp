/*
 * Picture button that flips its value between 0 and 1 on each click and sends it to the plug-in.
 */
#include "framework/IButtonControl.h"

#include "framework/Trace.h"

IButtonControl::IButtonControl(IEffectBase* plug, int x, int y, int paramIdx, const IBitmap* bitmap,
                               int blendMethod)
    : IBitmapControl(plug, x, y, paramIdx, bitmap, blendMethod) {
    FW_TRACE();
}

void IButtonControl::OnMouseDown(int x, int y, IMouseMod* mod) {
    FW_TRACE();
    IControl::OnMouseDown(x, y, mod);
    // Alt has already reset to the default in the base.
    if (mod && mod->A) return;
    SetValueFromUserInput(mValue > 0.5 ? 0.0 : 1.0);
}
