#pragma once
// A control that fills its rect with one colour (the panel background).
#include "framework/IColor.h"
#include "framework/IControl.h"

class IPanelControl : public IControl {
public:
    IPanelControl(IEffectBase* plug, const IRECT& rect, const IColor& color,
                  const IChannelBlend& blend = IChannelBlend());

    bool Draw(IGraphics* graphics) override;
    RAS_IBitmap* GetOverlayBitmap() override { return nullptr; }
    void OnHook() override {}

protected:
    IColor mColor;
};
