/*
 * A toggle button whose NextValue only moves from the low clamp to the high clamp. A double click
 * acts as a single click.
 */
#include "framework/IOneWayToggleButtonControl.h"

#include "framework/Trace.h"

IOneWayToggleButtonControl::IOneWayToggleButtonControl(IEffectBase* plug, int x, int y,
                                                       int paramIdx, const IBitmap* bitmap)
    : IToggleButtonControl(plug, x, y, paramIdx, bitmap) {
    FW_TRACE();
}
