#pragma once
// A picture button whose value flips between 0 and 1 on each click.
// [GUI thread], as every control (IControl.h).
#include "framework/IBitmapControl.h"

class IButtonControl : public IBitmapControl {
public:
    IButtonControl(IEffectBase* plug, int x, int y, int paramIdx, const IBitmap* bitmap,
                   int blendMethod = IChannelBlend::kBlendNone);

    // The IControl behaviour; then, unless alt is held, 0 when the value is
    // above 0.5, else 1, as a user input.
    void OnMouseDown(int x, int y, IMouseMod* mod) override;
};
