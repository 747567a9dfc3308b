#pragma once
// A control that shows one frame of a picture, chosen by its value: the
// background, overlays, the product-name picture.
#include "framework/IBitmap.h"
#include "framework/IControl.h"

class IBitmapControl : public IControl {
public:
    // rect {x, y, x + W, y + H/N}; blend {method, 1.0}. bitmap is copied
    // (the record; the pixels stay the cache's).
    IBitmapControl(IEffectBase* plug, int x, int y, int paramIdx, const IBitmap* bitmap,
                   int blendMethod = IChannelBlend::kBlendNone);
    // The background form: a whole rect.
    IBitmapControl(IEffectBase* plug, const IRECT& rect, int paramIdx, const IBitmap* bitmap,
                   const IChannelBlend& blend);

    // The frame of the value: with N >= 2 frames, 1 + trunc((N - 1) x value
    // + 0.5) clamped into 1..N; frame 1 otherwise.
    bool Draw(IGraphics* graphics) override;
    RAS_IBitmap* GetOverlayBitmap() override { return nullptr; }
    void OnHook() override {}

    const IBitmap& GetBitmap() const { return mBitmap; }
    // The 1-based frame Draw shows for the current value.
    int FrameForValue() const { return FrameOf(mBitmap, mValue); }
    // The 1-based frame of bitmap that shows value (normalised).
    static int FrameOf(const IBitmap& bitmap, double value);
    // The record bitmap points to, or an empty picture for null.
    static IBitmap CopyOf(const IBitmap* bitmap) { return bitmap ? *bitmap : IBitmap(); }

protected:
    IBitmap mBitmap;
};
