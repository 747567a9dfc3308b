/*
 * Momentary switch: the press goes through ISwitchControl, the release sets 0.
 */
#include "framework/IContactControl.h"

#include "framework/Trace.h"

IContactControl::IContactControl(IEffectBase* plug, int x, int y, int paramIdx,
                                 const IBitmap* bitmap)
    : ISwitchControl(plug, x, y, paramIdx, bitmap) {
    FW_TRACE();
}

void IContactControl::OnMouseUp(int x, int y, IMouseMod* mod) {
    FW_TRACE();
    mValue = 0.0;
    // Clamps the value and sends it to the plug-in.
    SetDirty(true);
}
