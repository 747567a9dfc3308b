#pragma once
// A picture strip played as an animation (the logo): the frame follows the
// clock, optionally back and forth and eased by a cosine, and the control is
// dirty only when the frame changed.
// [GUI thread], as every control (IControl.h).
#include "framework/IBitmapControl.h"

class IBitmapControlAnim2 : public IBitmapControl {
public:
    // frequency: animation cycles per second (one way). pingPong: the frames
    // play forward, then backward. cosineEasing: slow at both ends.
    IBitmapControlAnim2(IEffectBase* plug, int x, int y, const IBitmap* bitmap, double frequency,
                        bool pingPong, bool cosineEasing);

    // [GUI thread] Updates the frame from the clock; dirty when it differs
    // from the last one drawn.
    bool IsDirty() override;
    // The current frame index passed unchanged as the frame number, so
    // indices 0 and 1 both show the first picture.
    bool Draw(IGraphics* graphics) override;

    // The frame index at time nowMs (milliseconds of the program's clock),
    // 0 .. N - 1; 0 for a frequency that gives no period.
    int FrameAt(uint64_t nowMs) const {
        return FrameAt(nowMs, mBitmap.N, mFrequency, mPingPong, mCosineEasing);
    }
    // The same for a strip of n frames.
    static int FrameAt(uint64_t nowMs, int n, double frequency, bool pingPong, bool cosineEasing);
    int GetCurrentFrame() const { return mCurrentFrame; }

protected:
    double mFrequency;
    bool mPingPong;
    bool mCosineEasing;
    int mCurrentFrame = 0;
    int mLastDrawnFrame = 0;
};
