#pragma once
// A knob drawn as a line from its centre, turning with the value.
// [GUI thread], as every control (IControl.h).
#include "framework/IColor.h"
#include "framework/IKnobControl.h"

class IKnobLineControl : public IKnobControl {
public:
    // Three quarters of a turn, centred on straight up.
    static constexpr double kDefaultMaxAngle = 0.75 * 3.14159265358979323846;

    // Angles in radians, 0 straight up, clockwise; radii in pixels from the
    // rect's centre, outerRadius 0 meaning half the rect's width. Blend {1, 1.0}.
    IKnobLineControl(IEffectBase* plug, const IRECT& rect, int paramIdx, const IColor& color,
                     double minAngle = -kDefaultMaxAngle, double maxAngle = kDefaultMaxAngle,
                     double innerRadius = 0.0, double outerRadius = 0.0, int direction = kVertical,
                     double gearing = kDefaultGearing);

    // An anti-aliased radial line at min + (max - min) x value.
    bool Draw(IGraphics* graphics) override;

protected:
    IColor mColor;
    float mMinAngle, mMaxAngle, mInnerRadius, mOuterRadius;
};
