#include "framework/ICaptionControl.h"

#include "framework/IEffectBase.h"
#include "framework/Trace.h"

#include <cstdio>

ICaptionControl::ICaptionControl(IEffectBase* plug, const IRECT& rect, int paramIdx,
                                 const IText* text, bool showParamLabel)
    : ITextControl(plug, rect, text, ""), mShowParamLabel(showParamLabel) {
    FW_TRACE();
    mParamIdx = paramIdx;
}

void ICaptionControl::FormatReadout(char* out) const {
    FW_TRACE();
    out[0] = '\0';
    const IParam* param = mPlug ? mPlug->GetParam(mParamIdx) : nullptr;
    if (!param) return;
    // Half the buffer for the value leaves the label (at most 31 bytes) room.
    char value[kReadoutSize / 2];
    param->GetDisplayForHost(param->Value(), false, value, kReadoutSize / 2, true);
    if (mShowParamLabel)
        std::snprintf(out, kReadoutSize, "%s %s", value, param->GetDisplayLabel());
    else
        std::snprintf(out, kReadoutSize, "%s", value);
}

bool ICaptionControl::Draw(IGraphics* graphics) {
    FW_TRACE();
    char readout[kReadoutSize];
    FormatReadout(readout);
    mStr.Set(readout);
    return ITextControl::Draw(graphics);
}

void ICaptionControl::OnMouseDown(int x, int y, IMouseMod* mod) {
    FW_TRACE();
    IControl::OnMouseDown(x, y, mod);
    // The base has already prompted for a right click (a command-click sets
    // both flags): one prompt per click.
    if (mod && mod->L && !mod->R) PromptUserInput();
}

void ICaptionControl::OnMouseDblClick(int x, int y, IMouseMod* mod) {
    FW_TRACE();
    PromptUserInput();
}
