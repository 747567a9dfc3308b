#include "framework/IBitmapControlAnim2.h"

#include "framework/IGraphics.h"
#include "framework/Trace.h"
#include "toolkit/CurrentTimeMs.h"

#include <cmath>

IBitmapControlAnim2::IBitmapControlAnim2(IEffectBase* plug, int x, int y, const IBitmap* bitmap,
                                         double frequency, bool pingPong, bool cosineEasing)
    : IBitmapControl(plug, x, y, -1, bitmap), mFrequency(frequency), mPingPong(pingPong),
      mCosineEasing(cosineEasing) {
    FW_TRACE();
}

int IBitmapControlAnim2::FrameAt(uint64_t nowMs, int n, double frequency, bool pingPong,
                                 bool cosineEasing) {
    FW_TRACE();
    // One way through the frames takes period ms; a frequency too low or too
    // high for a whole millisecond shows the first frame.
    const double periodMs = std::trunc(1.0 / frequency * 1000.0);
    if (!(periodMs >= 1.0 && periodMs < 1e15) || n < 2) return 0;
    const uint64_t period = static_cast<uint64_t>(periodMs);
    const uint64_t cycle = pingPong ? period * 2 : period;
    // In floating point: a whole-number t / period would leap from the
    // first frame to the last.
    const double t = static_cast<double>(nowMs % cycle);
    double f = std::trunc(t / static_cast<double>(period) * n);
    if (cosineEasing) f = std::trunc((std::cos(f / (n - 1) * M_PI + M_PI) + 1.0) * 0.5 * (n - 1));
    if (f >= n) f = 2.0 * n - f - 1.0; // the way back of a ping-pong cycle
    if (f < 0.0) return 0;
    return f > n - 1 ? n - 1 : static_cast<int>(f);
}

bool IBitmapControlAnim2::IsDirty() {
    FW_TRACE();
    mCurrentFrame = FrameAt(GetCurrentTimeMs());
    mDirty = mCurrentFrame != mLastDrawnFrame;
    return mDirty;
}

bool IBitmapControlAnim2::Draw(IGraphics* graphics) {
    FW_TRACE();
    const bool ok = graphics->DrawBitmap(&mBitmap, &mRect, mCurrentFrame, &mBlend);
    mLastDrawnFrame = mCurrentFrame;
    return ok;
}
