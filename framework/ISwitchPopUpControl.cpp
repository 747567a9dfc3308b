/*
 * Lets a switch click run as usual, then opens the parameter's value prompt and redraws the
 * control.
 */
#include "framework/ISwitchPopUpControl.h"

#include "framework/Trace.h"

ISwitchPopUpControl::ISwitchPopUpControl(IEffectBase* plug, int x, int y, int paramIdx,
                                         const IBitmap* bitmap)
    : ISwitchControl(plug, x, y, paramIdx, bitmap) {
    FW_TRACE();
}

void ISwitchPopUpControl::OnMouseDown(int x, int y, IMouseMod* mod) {
    FW_TRACE();
    ISwitchControl::OnMouseDown(x, y, mod);
    PromptUserInput();
    SetDirty(true);
}
