#pragma once
// A toggle button that only switches on: a click at the low end moves it to
// the high end, and nothing moves it back but the plug-in.
// [GUI thread], as every control (IControl.h).
#include "framework/IToggleButtonControl.h"

class IOneWayToggleButtonControl : public IToggleButtonControl {
public:
    IOneWayToggleButtonControl(IEffectBase* plug, int x, int y, int paramIdx,
                               const IBitmap* bitmap);

    void OnMouseDblClick(int x, int y, IMouseMod* mod) override { OnMouseDown(x, y, mod); }

protected:
    double NextValue() const override { return mValue == mClampLo ? mClampHi : mValue; }
};
