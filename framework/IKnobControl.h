#pragma once
// Base of the knobs: a vertical or horizontal drag, or the wheel, moves the
// value; the subclasses draw it.
// [GUI thread], as every control (IControl.h).
#include "framework/IControl.h"

class IKnobControl : public IControl {
public:
    enum EDirection { kVertical = 0, kHorizontal = 1 };
    // Pixels of drag per rect extent for the whole range.
    static constexpr double kDefaultGearing = 4.0;
    // Finer steps while shift or control is held: gearing x 10, a wheel
    // step of 0.001 instead of 0.01.
    static constexpr double kFineFactor = 10.0;
    static constexpr double kWheelStep = 0.01;
    static constexpr double kFineWheelStep = 0.001;

    // direction: kVertical or kHorizontal. gearing: a drag of gearing x the
    // rect's extent spans the range once.
    IKnobControl(IEffectBase* plug, const IRECT& rect, int paramIdx, int direction = kVertical,
                 double gearing = kDefaultGearing, const IChannelBlend& blend = IChannelBlend());

    // [GUI thread] Upward (or rightward) motion raises the value; the new
    // value is clamped and sent to the plug-in. Nothing for a rect without
    // extent along the drag.
    void OnMouseDrag(int x, int y, int dX, int dY, IMouseMod* mod) override;
    // [GUI thread] value += delta x the wheel step; clamped and sent.
    void OnMouseWheel(int x, int y, IMouseMod* mod, double delta) override;
    RAS_IBitmap* GetOverlayBitmap() override { return nullptr; }
    void OnHook() override {}

    int GetDirection() const { return mDirection; }
    double GetGearing() const { return mGearing; }
    void SetGearing(double gearing) { mGearing = gearing; }

    // The value a wheel step of 1 adds: kFineWheelStep while shift or
    // control is held, kWheelStep otherwise.
    static double WheelStep(const IMouseMod* mod) {
        return Fine(mod) ? kFineWheelStep : kWheelStep;
    }

protected:
    // True while shift or control asks for finer steps.
    static bool Fine(const IMouseMod* mod) { return mod && (mod->S || mod->C); }

    int mDirection;
    double mGearing;
};
