#pragma once
// A switch whose picture appears only while it is on (value 0.5 or more);
// while off it is hit in a separate area and draws nothing.
// [GUI thread], as every control (IControl.h).
#include "framework/ISwitchControl.h"

class IBitmapOverlayControl : public ISwitchControl {
public:
    // area: where the off switch is hit.
    IBitmapOverlayControl(IEffectBase* plug, int x, int y, int paramIdx, const IBitmap* bitmap,
                          const IRECT& area);

    // Off: target rect = the area, nothing drawn. On: target rect = rect,
    // drawn as IBitmapControl.
    bool Draw(IGraphics* graphics) override;

protected:
    IRECT mArea;
};
