#include "framework/IControl.h"

#include "framework/IEffectBase.h"
#include "framework/IGraphics.h"
#include "framework/Trace.h"
#include "toolkit/CurrentTimeMs.h"

#include <cmath>

IControl::IControl(IEffectBase* plug, const IRECT& rect, int paramIdx, const IChannelBlend& blend)
    : mPlug(plug), mRect(rect), mTargetRect(rect), mParamIdx(paramIdx), mBlend(blend) {
    FW_TRACE();
}

IControl::~IControl() {
    FW_TRACE();
}

void IControl::OnMouseDown(int x, int y, IMouseMod* mod) {
    FW_TRACE();
    mLastMouseDownMs = GetCurrentTimeMs();
    if (mod && mod->A) ResetToDefault();
    if (mod && mod->R) PromptUserInput();
}

void IControl::OnMouseDblClick(int x, int y, IMouseMod* mod) {
    FW_TRACE();
    const uint64_t now = GetCurrentTimeMs();
    const uint64_t elapsed = now - mLastMouseDownMs; // unsigned: a clock step back is "long ago"
    mLastMouseDownMs = now;
    if (elapsed > kDoubleClickMs)
        OnMouseDown(x, y, mod);
    else
        ResetToDefault();
}

void IControl::ResetToDefault() {
    FW_TRACE();
    if (mDefaultValue < 0.0) return;
    mValue = mDefaultValue;
    SetDirty(true);
}

void IControl::SetValueFromPlug(double value) {
    FW_TRACE();
    // The value first, the flag last (release): a GUI thread that sees the
    // flag sees this value or a later one.
    mPendingValue.store(value, std::memory_order_relaxed);
    mPending.store(true, std::memory_order_release);
}

void IControl::SetAuxParamValueFromPlug(int auxIndex, double value) {
    FW_TRACE();
    AuxParam* aux = GetAuxParam(auxIndex);
    if (!aux) return;
    __atomic_store(&aux->mPendingValue, &value, __ATOMIC_RELAXED);
    __atomic_store_n(&aux->mPending, 1, __ATOMIC_RELEASE);
}

void IControl::TakePendingValues() {
    FW_TRACE();
    // The flag is cleared before the value is read, so a value stored after
    // this read raises the flag again for the next pick-up.
    if (mPending.exchange(false, std::memory_order_acquire))
        ApplyValueFromPlug(mPendingValue.load(std::memory_order_relaxed));
    for (int i = 0; i < mAuxParams.GetSize(); ++i) {
        AuxParam& aux = mAuxParams[i];
        if (!__atomic_exchange_n(&aux.mPending, 0, __ATOMIC_ACQUIRE)) continue;
        double value;
        __atomic_load(&aux.mPendingValue, &value, __ATOMIC_RELAXED);
        if (!std::isfinite(value) || value == aux.mValue) continue;
        aux.mValue = value;
        SetDirty(false);
        mRedraw = true;
    }
}

void IControl::ApplyValueFromPlug(double value) {
    FW_TRACE();
    // A value that is no number would become the default or the value and
    // stay there: it is not taken.
    if (!std::isfinite(value)) return;
    if (mDefaultValue < 0.0) {
        // The first value is the default; the control is still dirty from
        // its construction, so no redraw is asked for.
        mValue = value;
        ClampValue();
        mDefaultValue = mValue;
        return;
    }
    if (value == mValue) return;
    mValue = value;
    SetDirty(false);
    mRedraw = true;
}

void IControl::SetValueFromUserInput(double value) {
    FW_TRACE();
    StoreValue(value, true);
}

void IControl::SetValueForDisplay(double value) {
    FW_TRACE();
    StoreValue(value, false);
}

void IControl::StoreValue(double value, bool pushParamToPlug) {
    FW_TRACE();
    if (value == mValue) return;
    mValue = value;
    SetDirty(pushParamToPlug);
    mRedraw = true;
}

void IControl::Hide(bool hide) {
    FW_TRACE();
    mHide = hide;
    mRedraw = true;
    SetDirty(false);
}

void IControl::GrayOut(bool gray) {
    FW_TRACE();
    mGrayed = gray;
    mBlend.mWeight = gray ? 0.25f : 1.0f;
    SetDirty(false);
}

void IControl::SetDirty(bool pushParamToPlug) {
    FW_TRACE();
    ClampValue();
    mDirty = true;
    if (pushParamToPlug && mPlug && mParamIdx >= 0 && mPlug->GetParam(mParamIdx))
        mPlug->SetParameterFromGUI(mParamIdx, mValue);
}

void IControl::ClampValue() {
    FW_TRACE();
    // A NaN from the host or a prompt takes the clamp low, like a low value.
    if (!(mValue >= mClampLo))
        mValue = mClampLo;
    else if (mValue > mClampHi)
        mValue = mClampHi;
}

void IControl::SetClean() {
    FW_TRACE();
    mDirty = mRedraw;
    mRedraw = false;
}

bool IControl::AddAuxParam(int paramIdx, double value) {
    FW_TRACE();
    const AuxParam aux{value, paramIdx, 0, value};
    return mAuxParams.Add(&aux, 1) != nullptr;
}

IControl::AuxParam* IControl::GetAuxParam(int index) {
    FW_TRACE();
    if (index < 0 || index >= mAuxParams.GetSize()) return nullptr;
    return &mAuxParams[index];
}

int IControl::AuxParamIdx(int paramIdx) const {
    FW_TRACE();
    for (int i = 0; i < mAuxParams.GetSize(); ++i)
        if (mAuxParams[i].mParamIdx == paramIdx) return i;
    return -1;
}

void IControl::SetAllAuxParamsFromGUI() {
    FW_TRACE();
    if (!mPlug) return;
    for (int i = 0; i < mAuxParams.GetSize(); ++i)
        mPlug->SetParameterFromGUI(mAuxParams[i].mParamIdx, mAuxParams[i].mValue);
}

void IControl::PromptUserInput() {
    FW_TRACE();
    Prompt(nullptr);
}

void IControl::PromptUserInput(const IRECT& rect) {
    FW_TRACE();
    Prompt(&rect);
}

void IControl::Prompt(const IRECT* rect) {
    FW_TRACE();
    if (mParamIdx < 0 || mDisablePrompt || !mPlug) return;
    IParam* param = mPlug->GetParam(mParamIdx);
    IGraphics* graphics = mPlug->GetGUI();
    if (!param || !graphics) return;
    IRECT area = mRect;
    if (rect) {
        area = *rect;
    } else if (param->GetNumDisplayTexts() == 0) {
        const int cx = static_cast<int>((mRect.L + mRect.R) * 0.5);
        const int cy = static_cast<int>((mRect.T + mRect.B) * 0.5);
        area = IRECT(cx - kPromptWidth / 2, cy - kPromptHeight / 2, cx + kPromptWidth / 2,
                     cy + kPromptHeight / 2);
    }
    graphics->PromptUserInput(this, param, &area);
    mRedraw = true;
}
