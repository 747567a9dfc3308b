#pragma once
// A rollover button that also hands its clicks to a child control.
// [GUI thread], as every control (IControl.h).
#include "framework/IRolloverButtonControl.h"

class IRolloverContainerControl : public IRolloverButtonControl {
public:
    // child: not owned; may be null.
    IRolloverContainerControl(IEffectBase* plug, int x, int y, int paramIdx, const IBitmap* bitmap,
                              IControl* linked, const IColor& normal, const IColor& highlight,
                              bool toggle, IControl* child);

    // The rollover button's behaviour, then the child's OnMouseDown.
    void OnMouseDown(int x, int y, IMouseMod* mod) override;

protected:
    IControl* mChild;
};
