#pragma once
// A rollover button that resizes the editor when a click changes its value.
// [GUI thread], as every control (IControl.h).
#include "framework/IRolloverButtonControl.h"

class IGUIResizeButtonControl2 : public IRolloverButtonControl {
public:
    IGUIResizeButtonControl2(IEffectBase* plug, int x, int y, const IBitmap* bitmap,
                             IControl* linked, const IColor& normal, const IColor& highlight,
                             bool toggle, int width, int height);

    // The rollover click with alt ignored; when the value changed (by more
    // than 1e-15) the plug-in resizes the editor, deleting this control.
    void OnMouseDown(int x, int y, IMouseMod* mod) override;
    void OnMouseDblClick(int x, int y, IMouseMod* mod) override {}

protected:
    int mWidth;
    int mHeight;
};
