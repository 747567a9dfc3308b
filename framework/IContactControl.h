#pragma once
// A momentary switch: on while the button is held, back to 0 on release.
// [GUI thread], as every control (IControl.h).
#include "framework/ISwitchControl.h"

class IContactControl : public ISwitchControl {
public:
    IContactControl(IEffectBase* plug, int x, int y, int paramIdx, const IBitmap* bitmap);

    // value 0, sent.
    void OnMouseUp(int x, int y, IMouseMod* mod) override;
};
