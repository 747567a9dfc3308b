#pragma once
// A fader: a handle picture that slides along a track of a given length and
// jumps to the mouse.
// [GUI thread], as every control (IControl.h).
#include "framework/IBitmap.h"
#include "framework/IControl.h"

class IFaderControl : public IControl {
public:
    enum EDirection { kVertical = 0, kHorizontal = 1 };

    // The track starts at (x, y) and runs len pixels down (vertical) or
    // right; across it, the handle's frame size. onlyHandle: only the
    // handle is hit.
    IFaderControl(IEffectBase* plug, int x, int y, int len, int paramIdx, const IBitmap* handle,
                  int direction = kVertical, bool onlyHandle = false);

    // Unless alt is held: the right button prompts, otherwise the handle
    // jumps to the mouse.
    void OnMouseDown(int x, int y, IMouseMod* mod) override;
    void OnMouseDrag(int x, int y, int dX, int dY, IMouseMod* mod) override;
    // As the knob: 0.01 a step, 0.001 with shift or control.
    void OnMouseWheel(int x, int y, IMouseMod* mod, double delta) override;
    bool IsHit(int x, int y) override;
    bool Draw(IGraphics* graphics) override;
    RAS_IBitmap* GetOverlayBitmap() override { return nullptr; }
    void OnHook() override {}

    // Centres the handle on the mouse (clamped to the track); sent.
    virtual void SnapToMouse(int x, int y);
    // Where the handle of value lies: left + value x (len - handle)
    // across, top + (1 - value) x (len - handle) down.
    IRECT GetHandleRECT(double value) const;
    IRECT GetHandleRECT() const { return GetHandleRECT(mValue); }

protected:
    int mLen;
    int mHandleSize;
    IBitmap mHandle;
    int mDirection;
    bool mOnlyHandle;
};
