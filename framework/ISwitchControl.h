#pragma once
// A picture switch: each click steps the value to the next frame, wrapping
// after the last.
// [GUI thread], as every control (IControl.h).
#include "framework/IBitmapControl.h"

class ISwitchControl : public IBitmapControl {
public:
    ISwitchControl(IEffectBase* plug, int x, int y, int paramIdx, const IBitmap* bitmap,
                   int blendMethod = IChannelBlend::kBlendNone);

    // The IControl behaviour; then, unless alt is held, the switch step.
    void OnMouseDown(int x, int y, IMouseMod* mod) override;
    void OnMouseDblClick(int x, int y, IMouseMod* mod) override { OnMouseDown(x, y, mod); }

protected:
    // value += 1/(N - 1) (1 with fewer than two frames), back to 0 past the
    // top; clamped and sent to the plug-in.
    void Step();
};
