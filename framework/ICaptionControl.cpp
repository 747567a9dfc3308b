#include "framework/ICaptionControl.h"

#include "framework/IEffectBase.h"
#include "framework/Trace.h"

#include <cmath>
#include <cstdio>
#include <limits>

ICaptionControl::ICaptionControl(IEffectBase* plug, const IRECT& rect, int paramIdx,
                                 const IText* text, bool showParamLabel)
    : ITextControl(plug, rect, text, ""), mShowParamLabel(showParamLabel),
      mPlainValue(std::numeric_limits<double>::quiet_NaN()) {
    FW_TRACE();
    mParamIdx = paramIdx;
    // Built with the editor, before any host thread runs: the read-out starts
    // at the parameter's value rather than at the bottom of its range.
    const IParam* param = plug ? plug->GetParam(paramIdx) : nullptr;
    if (param) {
        mValue = param->GetNormalized();
        mPlainValue.store(param->Value(), std::memory_order_relaxed);
    }
}

void ICaptionControl::SetPlainValueFromPlug(double plainValue) {
    FW_TRACE();
    mPlainValue.store(plainValue, std::memory_order_relaxed);
}

void ICaptionControl::FormatReadout(char* out) const {
    FW_TRACE();
    out[0] = '\0';
    const IParam* param = mPlug ? mPlug->GetParam(mParamIdx) : nullptr;
    if (!param) return;
    // Drawing holds the graphics context's mutex, where the plug-in mutex
    // that guards the parameter's value may not be taken (see IControl.h):
    // only its fixed fields are read here. The plug-in's value is taken only
    // while it maps to the shown value: the control's value may have come
    // from the user since, or be picked up at the next pass.
    double value = mPlainValue.load(std::memory_order_relaxed);
    if (!(std::isfinite(value) && param->GetNormalized(value) == GetValue()))
        value = param->FromNormalized(GetValue());
    // Half the buffer for the number leaves the label (at most 31 bytes) room.
    char number[kReadoutSize / 2];
    param->GetDisplayForHost(value, false, number, kReadoutSize / 2, true);
    if (mShowParamLabel)
        std::snprintf(out, kReadoutSize, "%s %s", number, param->GetDisplayLabel(value));
    else
        std::snprintf(out, kReadoutSize, "%s", number);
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
