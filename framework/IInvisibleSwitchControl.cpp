/*
 * Flips the value between 0 and 1 on each click unless alt is held, then marks the control dirty;
 * it draws nothing.
 */
#include "framework/IInvisibleSwitchControl.h"

#include "framework/Trace.h"

IInvisibleSwitchControl::IInvisibleSwitchControl(IEffectBase* plug, const IRECT& rect, int paramIdx)
    : IControl(plug, rect, paramIdx, IChannelBlend(IChannelBlend::kBlendClobber)) {
    FW_TRACE();
}

void IInvisibleSwitchControl::OnMouseDown(int x, int y, IMouseMod* mod) {
    FW_TRACE();
    if (mod && mod->A) return;
    // Any value below 0.5 becomes 1, and any other value becomes 0.
    mValue = mValue < 0.5 ? 1.0 : 0.0;
    SetDirty(true);
}
