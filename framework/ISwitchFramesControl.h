#pragma once
// A switch whose rect is split into one part per frame: a click picks the
// part under the mouse.
// [GUI thread], as every control (IControl.h).
#include "framework/ISwitchControl.h"
#include "toolkit/KIT_TypedBuf.h"

class ISwitchFramesControl : public ISwitchControl {
public:
    // [construction] allocates. The rect splits into N equal parts side by
    // side (horizontal) or one above the other; prompts are enabled.
    ISwitchFramesControl(IEffectBase* plug, int x, int y, int paramIdx, const IBitmap* bitmap,
                         bool horizontal = false);

    // The switch click; then the value of the part hit, i/(N - 1) (1 for a
    // single part), when one is.
    void OnMouseDown(int x, int y, IMouseMod* mod) override;

    int NParts() const { return mParts.GetSize(); }
    // Null when i is out of range.
    const IRECT* GetPart(int i) const;

protected:
    KIT_TypedBuf<IRECT> mParts;
};
