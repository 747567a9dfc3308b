/*
 * Fills its rect with one colour through its blend on each draw. It is built with parameter index
 * -1.
 */
#include "framework/IPanelControl.h"

#include "framework/IGraphics.h"
#include "framework/Trace.h"

IPanelControl::IPanelControl(IEffectBase* plug, const IRECT& rect, const IColor& color,
                             const IChannelBlend& blend)
    : IControl(plug, rect, -1, blend), mColor(color) {
    FW_TRACE();
}

bool IPanelControl::Draw(IGraphics* graphics) {
    FW_TRACE();
    // Draws the whole rect, so this control's blend decides how it covers what lies beneath.
    return graphics->FillIRect(&mColor, &mRect, &mBlend);
}
