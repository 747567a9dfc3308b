#pragma once
// A switch without a picture: a click flips the value between 0 and 1.
// [GUI thread], as every control (IControl.h).
#include "framework/IControl.h"

class IInvisibleSwitchControl : public IControl {
public:
    // Blend {1, 1.0}; prompts stay disabled.
    IInvisibleSwitchControl(IEffectBase* plug, const IRECT& rect, int paramIdx);

    // Unless alt is held: 1 when the value is below 0.5, else 0; sent.
    void OnMouseDown(int x, int y, IMouseMod* mod) override;
    bool Draw(IGraphics* graphics) override { return true; }
    RAS_IBitmap* GetOverlayBitmap() override { return nullptr; }
    void OnHook() override {}
};
