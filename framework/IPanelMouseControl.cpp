/*
 * Hands each mouse release to the owner's handler along with the user pointer. Without a handler,
 * releases do nothing.
 */
#include "framework/IPanelMouseControl.h"

#include "framework/Trace.h"

IPanelMouseControl::IPanelMouseControl(IEffectBase* plug, const IRECT& rect, const IColor& color,
                                       MouseUpHandler handler, void* user)
    : IPanelControl(plug, rect, color), mHandler(handler), mUser(user) {
    FW_TRACE();
}

void IPanelMouseControl::OnMouseUp(int x, int y, IMouseMod* mod) {
    FW_TRACE();
    // The handler gets the same mod pointer the control received.
    if (mHandler) mHandler(mUser, x, y, mod);
}
