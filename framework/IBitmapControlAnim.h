#pragma once
// A picture strip played as an animation that redraws on every pass, frame
// changed or not (IBitmapControlAnim2 redraws only on a change).
// [GUI thread], as every control (IControl.h).
#include "framework/IBitmapControl.h"

class IBitmapControlAnim : public IBitmapControl {
public:
    // As IBitmapControlAnim2.
    IBitmapControlAnim(IEffectBase* plug, int x, int y, const IBitmap* bitmap, double frequency,
                       bool pingPong, bool cosineEasing);

    bool IsDirty() override { return true; }
    // The frame of the clock's time (IBitmapControlAnim2::FrameAt), as the
    // frame number; stays dirty.
    bool Draw(IGraphics* graphics) override;

protected:
    double mFrequency;
    bool mPingPong;
    bool mCosineEasing;
};
