/*
 * Draws one frame of a picture that the owner picks through SetFrame, not one taken from the
 * control's value.
 */
#include "framework/IBitmapControlExt.h"

#include "framework/IGraphics.h"
#include "framework/Trace.h"

IBitmapControlExt::IBitmapControlExt(IEffectBase* plug, int x, int y, int paramIdx,
                                     const IBitmap* bitmap, int blendMethod)
    : IBitmapControl(plug, x, y, paramIdx, bitmap, blendMethod) {
    FW_TRACE();
}

bool IBitmapControlExt::Draw(IGraphics* graphics) {
    FW_TRACE();
    // A frame past N draws nothing and still reports success.
    if (mFrame > mBitmap.N) return true;
    return graphics->DrawBitmap(&mBitmap, &mRect, mFrame, &mBlend);
}

void IBitmapControlExt::SetFrame(int frame) {
    FW_TRACE();
    if (frame == mFrame) return;
    mFrame = frame;
    // Marked dirty without sending anything to the plug-in; mRedraw keeps it dirty one more pass
    // if a draw is under way.
    SetDirty(false);
    mRedraw = true;
}
