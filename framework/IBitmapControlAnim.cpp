/*
 * Draws a strip frame chosen from the current clock time by IBitmapControlAnim2::FrameAt. That
 * frame index starts at 0 and is passed as a 1-based frame number.
 */
#include "framework/IBitmapControlAnim.h"

#include "framework/IBitmapControlAnim2.h"
#include "framework/IGraphics.h"
#include "framework/Trace.h"
#include "toolkit/CurrentTimeMs.h"

IBitmapControlAnim::IBitmapControlAnim(IEffectBase* plug, int x, int y, const IBitmap* bitmap,
                                       double frequency, bool pingPong, bool cosineEasing)
    : IBitmapControl(plug, x, y, -1, bitmap), mFrequency(frequency), mPingPong(pingPong),
      mCosineEasing(cosineEasing) {
    FW_TRACE();
}

bool IBitmapControlAnim::Draw(IGraphics* graphics) {
    FW_TRACE();
    const int frame = IBitmapControlAnim2::FrameAt(GetCurrentTimeMs(), mBitmap.N, mFrequency,
                                                   mPingPong, mCosineEasing);
    const bool ok = graphics->DrawBitmap(&mBitmap, &mRect, frame, &mBlend);
    // Marked dirty again after each draw, so every later pass redraws it.
    SetDirty(true);
    return ok;
}
