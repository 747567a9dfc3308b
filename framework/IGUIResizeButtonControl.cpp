/*
 * A button bound to no parameter (index -1) that asks the plug-in to resize the editor to a fixed
 * width and height on each press.
 */
#include "framework/IGUIResizeButtonControl.h"

#include "framework/IEffectBase.h"
#include "framework/Trace.h"

IGUIResizeButtonControl::IGUIResizeButtonControl(IEffectBase* plug, int x, int y,
                                                 const IBitmap* bitmap, int width, int height)
    : IButtonControl(plug, x, y, -1, bitmap), mWidth(width), mHeight(height) {
    FW_TRACE();
}

void IGUIResizeButtonControl::OnMouseDown(int x, int y, IMouseMod* mod) {
    FW_TRACE();
    // The base handling runs while this control still exists.
    IControl::OnMouseDown(x, y, mod);
    // Last: the resize deletes this control.
    if (mPlug) mPlug->ResizeGUI(mWidth, mHeight);
}
