/*
 * A rollover button bound to no parameter that asks the plug-in to resize the editor only when a
 * press changes its value.
 */
#include "framework/IGUIResizeButtonControl2.h"

#include "framework/IEffectBase.h"
#include "framework/Trace.h"

#include <cmath>

IGUIResizeButtonControl2::IGUIResizeButtonControl2(IEffectBase* plug, int x, int y,
                                                   const IBitmap* bitmap, IControl* linked,
                                                   const IColor& normal, const IColor& highlight,
                                                   bool toggle, int width, int height)
    : IRolloverButtonControl(plug, x, y, -1, bitmap, linked, normal, highlight, toggle),
      mWidth(width), mHeight(height) {
    FW_TRACE();
}

void IGUIResizeButtonControl2::OnMouseDown(int x, int y, IMouseMod* mod) {
    FW_TRACE();
    // A null mod becomes default modifiers, so the base always gets a valid pointer with alt off.
    IMouseMod withoutAlt = mod ? *mod : IMouseMod();
    withoutAlt.A = false;
    const double before = mValue;
    IRolloverButtonControl::OnMouseDown(x, y, &withoutAlt);
    // The value is compared before and after the base press. The resize comes last because it
    // deletes this control.
    if (std::fabs(mValue - before) > 1e-15 && mPlug) mPlug->ResizeGUI(mWidth, mHeight);
}
