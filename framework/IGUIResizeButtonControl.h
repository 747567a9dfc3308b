#pragma once
// A picture button that resizes the editor to a fixed size.
// [GUI thread], as every control (IControl.h).
#include "framework/IButtonControl.h"

class IGUIResizeButtonControl : public IButtonControl {
public:
    IGUIResizeButtonControl(IEffectBase* plug, int x, int y, const IBitmap* bitmap, int width,
                            int height);

    // The IControl behaviour, then the plug-in resizes the editor
    // (IEffectBase::ResizeGUI), which deletes this control with the others.
    void OnMouseDown(int x, int y, IMouseMod* mod) override;

protected:
    int mWidth;
    int mHeight;
};
