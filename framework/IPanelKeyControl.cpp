/*
 * Hands each key press to the owner's handler along with the user pointer, and reports whether the
 * handler took it.
 */
#include "framework/IPanelKeyControl.h"

#include "framework/Trace.h"

IPanelKeyControl::IPanelKeyControl(IEffectBase* plug, const IRECT& rect, const IColor& color,
                                   KeyHandler handler, void* user)
    : IPanelControl(plug, rect, color), mHandler(handler), mUser(user) {
    FW_TRACE();
}

bool IPanelKeyControl::OnKeyDown(int x, int y, int key) {
    FW_TRACE();
    // With a null handler this returns false, so the key counts as unhandled.
    return mHandler && mHandler(mUser, x, y, key);
}
