/*
 * The value doubles as a state: 0 is idle, 0.5 is hovered and above 0.5 is pressed. Hover and
 * mouse-out only move between 0 and 0.5, so a pressed button stays lit when the mouse leaves.
 * ColourLinked keeps the linked control's colour in step on clicks and on each draw.
 */
#include "framework/IRolloverButtonControl.h"

#include "framework/Trace.h"

IRolloverButtonControl::IRolloverButtonControl(IEffectBase* plug, int x, int y, int paramIdx,
                                               const IBitmap* bitmap, IControl* linked,
                                               const IColor& normal, const IColor& highlight,
                                               bool toggle)
    : IBitmapControl(plug, x, y, paramIdx, bitmap), mLinked(linked), mNormal(normal),
      mHighlight(highlight), mToggle(toggle) {
    FW_TRACE();
}

void IRolloverButtonControl::OnMouseOver(int x, int y, IMouseMod* mod) {
    FW_TRACE();
    if (mValue < 0.5) mValue = 0.5;
    SetDirty(false);
}

void IRolloverButtonControl::OnMouseOut() {
    FW_TRACE();
    if (mValue <= 0.5) mValue = 0.0;
    SetDirty(false);
}

void IRolloverButtonControl::OnMouseDown(int x, int y, IMouseMod* mod) {
    FW_TRACE();
    IControl::OnMouseDown(x, y, mod);
    if (mod && mod->A) return;
    // Without toggle, a click on a lit button sets 1 again instead of turning it off.
    if (mToggle && mValue > 0.5) {
        ColourLinked(mNormal);
        SetValueFromUserInput(0.0);
    } else {
        ColourLinked(mHighlight);
        SetValueFromUserInput(1.0);
    }
}

bool IRolloverButtonControl::Draw(IGraphics* graphics) {
    FW_TRACE();
    const bool ok = IBitmapControl::Draw(graphics);
    ColourLinked(mValue <= 0.5 ? mNormal : mHighlight);
    return ok;
}

void IRolloverButtonControl::ColourLinked(const IColor& colour) {
    FW_TRACE();
    // The check prevents marking the linked control dirty on every Draw of this button.
    if (!mLinked || mLinked->GetText()->mColor == colour) return;
    mLinked->GetText()->mColor = colour;
    mLinked->SetDirty(false);
}
