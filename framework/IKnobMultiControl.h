#pragma once
// A knob drawn from a strip of pictures, one frame per position.
// [GUI thread], as every control (IControl.h).
#include "framework/IBitmap.h"
#include "framework/IKnobControl.h"

class IKnobMultiControl : public IKnobControl {
public:
    // rect {x, y, x + W, y + H/N}; bitmap is copied (the record; the pixels
    // stay the cache's); null gives an empty picture.
    IKnobMultiControl(IEffectBase* plug, int x, int y, int paramIdx, const IBitmap* bitmap,
                      int direction = kVertical, double gearing = kDefaultGearing);

    // The frame of the value, as IBitmapControl::FrameOf.
    bool Draw(IGraphics* graphics) override;

    const IBitmap& GetBitmap() const { return mBitmap; }

protected:
    IBitmap mBitmap;
};
