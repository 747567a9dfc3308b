#include "framework/IRadioButtonsControlExt.h"

#include "framework/Trace.h"

IRadioButtonsControlExt::IRadioButtonsControlExt(IEffectBase* plug, const IRECT& rect, int paramIdx,
                                                 int nButtons, const IBitmap* bitmap, int direction,
                                                 bool reverse)
    : IRadioButtonsControl(plug, rect, paramIdx, nButtons, bitmap, direction, reverse) {
    FW_TRACE();
}

bool IRadioButtonsControlExt::SetLinkedControls(IControl* const* controls, int n) {
    FW_TRACE();
    mLinked.Empty(false);
    for (int i = 0; controls && i < n; ++i)
        if (!mLinked.Add(controls[i])) return false;
    return true;
}

bool IRadioButtonsControlExt::Draw(IGraphics* graphics) {
    FW_TRACE();
    const bool ok = IRadioButtonsControl::Draw(graphics);
    const int lit = LitButton();
    for (int i = 0; i < mLinked.GetSize(); ++i) {
        IControl* linked = mLinked.Get(i);
        if (!linked) continue;
        // Shown only, never pushed: this runs under the graphics mutex,
        // where a linked control bound to a parameter would take the
        // plug-in mutex. Redrawn only when it changed, so overlapping
        // controls do not keep redrawing each other.
        linked->SetValueForDisplay(i == lit ? 1.0 : 0.0);
    }
    return ok;
}
