#pragma once
// A knob drawn from three pictures: a fixed base, a mask and a top rotated
// into it by the value.
// [GUI thread], as every control (IControl.h).
#include "framework/IBitmap.h"
#include "framework/IKnobControl.h"

class IKnobRotatingMaskControl : public IKnobControl {
public:
    // rect {x, y, x + W, y + H} of the base; angles in degrees, clockwise.
    IKnobRotatingMaskControl(IEffectBase* plug, int x, int y, int paramIdx, const IBitmap* base,
                             const IBitmap* mask, const IBitmap* top, double minAngle = -135.0,
                             double maxAngle = 135.0);

    // The rotated mask at the rect's top-left, angle min + (max - min) x value.
    bool Draw(IGraphics* graphics) override;

protected:
    IBitmap mBase, mMask, mTop;
    double mMinAngle, mMaxAngle;
};
