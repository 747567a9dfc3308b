#pragma once
// A row or column of n buttons drawn from a two-frame picture (frame 1 off,
// frame 2 on); the value picks the lit button.
// [GUI thread], as every control (IControl.h).
#include "framework/IBitmap.h"
#include "framework/IControl.h"
#include "toolkit/KIT_TypedBuf.h"

class IRadioButtonsControl : public IControl {
public:
    enum EDirection { kVertical = 0, kHorizontal = 1 };

    // [construction] allocates. nButtons buttons of the picture's frame size
    // spread along rect, the first at its start and the last at its end
    // (gap = (extent - n x size) / (n - 1)); reverse puts button 0 last.
    IRadioButtonsControl(IEffectBase* plug, const IRECT& rect, int paramIdx, int nButtons,
                         const IBitmap* bitmap, int direction = kVertical, bool reverse = false);

    // Unless alt is held: the right button prompts; otherwise the hit
    // button's value i/(n - 1) (1 for a single button); sent.
    void OnMouseDown(int x, int y, IMouseMod* mod) override;
    // Frame 2 for the lit button, frame 1 for the others.
    bool Draw(IGraphics* graphics) override;
    RAS_IBitmap* GetOverlayBitmap() override { return nullptr; }
    void OnHook() override {}

    // Copies the button rects into rects (resized to the count); false when
    // they could not be stored.
    virtual bool GetButtonRects(KIT_TypedBuf<IRECT>* rects) const;

    int NButtons() const { return mButtons.GetSize(); }
    // trunc((n - 1) x value + 0.5) clamped to 0 .. n - 1; -1 without buttons.
    int LitButton() const;

protected:
    KIT_TypedBuf<IRECT> mButtons;
    IBitmap mBitmap;
};
