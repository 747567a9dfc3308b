#pragma once
// A picture control that shows a frame chosen by its owner, not by its value.
// [GUI thread], as every control (IControl.h).
#include "framework/IBitmapControl.h"

class IBitmapControlExt : public IBitmapControl {
public:
    IBitmapControlExt(IEffectBase* plug, int x, int y, int paramIdx, const IBitmap* bitmap,
                      int blendMethod = IChannelBlend::kBlendNone);

    // Frame mFrame (1-based) while it is at most N; nothing beyond.
    bool Draw(IGraphics* graphics) override;

    // Redraws when the frame changes.
    void SetFrame(int frame);
    int GetFrame() const { return mFrame; }

protected:
    int mFrame = 1;
};
