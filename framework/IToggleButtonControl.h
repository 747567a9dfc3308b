#pragma once
// A two-frame picture button whose value flips between the clamp range's
// ends (frame 2 at the high end, frame 1 otherwise).
// [GUI thread], as every control (IControl.h).
#include "framework/IBitmap.h"
#include "framework/IControl.h"

class IToggleButtonControl : public IControl {
public:
    // rect {x, y, x + W, y + H/N}.
    IToggleButtonControl(IEffectBase* plug, int x, int y, int paramIdx, const IBitmap* bitmap);

    // Unless alt is held or the button is disabled: the right button
    // prompts; otherwise a click inside the rect moves the value to the
    // other end (NextValue); sent.
    void OnMouseDown(int x, int y, IMouseMod* mod) override;
    bool Draw(IGraphics* graphics) override;
    RAS_IBitmap* GetOverlayBitmap() override { return nullptr; }
    void OnHook() override {}

    void SetEnabled(bool enabled) { mEnabled = enabled; }
    bool IsEnabled() const { return mEnabled; }

protected:
    // The value after a click: the high end from anywhere else, the low end
    // from the high end.
    virtual double NextValue() const { return mValue == mClampHi ? mClampLo : mClampHi; }

    IBitmap mBitmap;
    bool mEnabled = true;
};
