#pragma once
// A switch that also opens the value prompt on each click.
// [GUI thread], as every control (IControl.h).
#include "framework/ISwitchControl.h"

class ISwitchPopUpControl : public ISwitchControl {
public:
    ISwitchPopUpControl(IEffectBase* plug, int x, int y, int paramIdx, const IBitmap* bitmap);

    // The switch click, then the value prompt (while prompts are enabled,
    // DisablePrompt); redrawn.
    void OnMouseDown(int x, int y, IMouseMod* mod) override;
};
