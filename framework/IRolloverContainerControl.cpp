/*
 * Each mouse-down goes to the rollover button first, then to the optional child with the same
 * coordinates and modifiers.
 */
#include "framework/IRolloverContainerControl.h"

#include "framework/Trace.h"

IRolloverContainerControl::IRolloverContainerControl(IEffectBase* plug, int x, int y, int paramIdx,
                                                     const IBitmap* bitmap, IControl* linked,
                                                     const IColor& normal, const IColor& highlight,
                                                     bool toggle, IControl* child)
    : IRolloverButtonControl(plug, x, y, paramIdx, bitmap, linked, normal, highlight, toggle),
      mChild(child) {
    FW_TRACE();
}

void IRolloverContainerControl::OnMouseDown(int x, int y, IMouseMod* mod) {
    FW_TRACE();
    IRolloverButtonControl::OnMouseDown(x, y, mod);
    // The child gets the click even when alt is held, because only the base's own handling stops
    // on alt.
    if (mChild) mChild->OnMouseDown(x, y, mod);
}
