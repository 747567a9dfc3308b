#pragma once
// A knob drawn as one picture rotated about the rect's centre.
// [GUI thread], as every control (IControl.h).
#include "framework/IBitmap.h"
#include "framework/IKnobControl.h"

class IKnobRotaterControl : public IKnobControl {
public:
    // rect {x, y, x + W, y + H}; angles in degrees, clockwise; yOffset moves
    // the picture's centre down from the rect's.
    IKnobRotaterControl(IEffectBase* plug, int x, int y, int paramIdx, const IBitmap* bitmap,
                        double minAngle = -135.0, double maxAngle = 135.0, int yOffset = 0,
                        int direction = kVertical, double gearing = kDefaultGearing);

    // The picture at min + (max - min) x value degrees.
    bool Draw(IGraphics* graphics) override;

protected:
    IBitmap mBitmap;
    double mMinAngle, mMaxAngle;
    int mYOffset;
};
