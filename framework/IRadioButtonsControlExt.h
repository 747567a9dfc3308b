#pragma once
// Radio buttons with linked controls (their labels) that light up with them.
// [GUI thread], as every control (IControl.h).
#include "framework/IRadioButtonsControl.h"
#include "framework/KIT_PtrList.h"

class IRadioButtonsControlExt : public IRadioButtonsControl {
public:
    IRadioButtonsControlExt(IEffectBase* plug, const IRECT& rect, int paramIdx, int nButtons,
                            const IBitmap* bitmap, int direction = kVertical, bool reverse = false);

    // [construction] allocates. Control i goes with button i (not owned;
    // they belong to the graphics context). False when the list could not
    // be stored.
    virtual bool SetLinkedControls(IControl* const* controls, int n);
    // As the radio buttons; each linked control then shows the value 1 (its
    // frame 2) when its button is lit and 0 (frame 1) otherwise, redrawn
    // when that changed it; the value is never pushed to a parameter the
    // linked control is bound to.
    bool Draw(IGraphics* graphics) override;

protected:
    KIT_PtrList<IControl> mLinked; // not owning
};
