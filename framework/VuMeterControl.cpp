/*
 * A meter whose parameter holds a smoothed level in dB. The audio path calls SetLevelFromSamples,
 * which turns the RMS into dB, smooths it and stores it in the parameter. The GUI idle pass may
 * then report the parameter to the host and lower it by kDecayDb. Both paths go through Show,
 * which clamps the level and pushes the normalized value to the control unless the meter is
 * frozen.
 */
#include "framework/VuMeterControl.h"

#include "framework/IEffectBase.h"
#include "framework/IGraphics.h"
#include "framework/Trace.h"
#include "toolkit/DspUtilsAnalysis.h"
#include "toolkit/DspUtilsScale.h"

#include <algorithm>

namespace {

constexpr double kSmoothing = 0.9;
constexpr int kPrecision = 10;

} // namespace

VuMeterControl::VuMeterControl(IEffectBase* plug, int x, int y, int paramIdx, const IBitmap* bitmap,
                               int blendMethod, bool decay, bool informHost)
    : IBitmapControl(plug, x, y, paramIdx, bitmap, blendMethod),
      mSmoother(kFloorDb, kSmoothing, kPrecision), mDecay(decay), mInformHost(informHost) {
    FW_TRACE();
}

void VuMeterControl::SetValueFromPlug(double value) {
    FW_TRACE();
    // Freezing blocks every route to the displayed value, Show included.
    if (mFrozen.load()) return;
    IControl::SetValueFromPlug(value);
}

void VuMeterControl::Show(IParam* param, double level) {
    FW_TRACE();
    param->Set(std::max(param->GetMin(), std::min(param->GetMax(), level)));
    SetValueFromPlug(param->GetNormalized());
}

void VuMeterControl::OnGUIIdle() {
    FW_TRACE();
    if (!mPlug) return;
    KIT_Mutex::ScopedLock lock(mPlug->GetMutex());
    IParam* param = mPlug->GetParam(mParamIdx);
    if (!param) return;
    if (mInformHost) {
        const double normalized = param->GetNormalized();
        mPlug->BeginInformHostOfParamChange(mParamIdx);
        if (IGraphics* graphics = mPlug->GetGUI())
            graphics->SetParameterFromPlug(mParamIdx, normalized, true);
        mPlug->InformHostOfParamChange(mParamIdx, normalized);
        mPlug->EndInformHostOfParamChange(mParamIdx);
    }
    if (mDecay) {
        double level = param->Value() - kDecayDb;
        // At the floor the smoother is also reset, so the next rise starts from kFloorDb instead
        // of the smoother's earlier value.
        if (level < kFloorDb) {
            mSmoother.ResetToValue(kFloorDb);
            level = kFloorDb;
        }
        Show(param, level);
    }
}

void VuMeterControl::SetLevelFromSamples(const double* const* channels, int nChannels, int nSamples,
                                         int paramIdx) {
    FW_TRACE();
    IParam* param = mPlug ? mPlug->GetParam(paramIdx) : nullptr;
    if (!param) return;
    double rms = 0.0;
    if (channels && nChannels >= 1) {
        rms = DspUtils::ComputeRms(channels[0], nSamples);
        // Only the first two channels count; their RMS values are averaged before the conversion
        // to dB.
        if (nChannels > 1) rms = 0.5 * (rms + DspUtils::ComputeRms(channels[1], nSamples));
    }
    // Whatever AmpToDb returns, max keeps the target at or above kFloorDb.
    mSmoother.SetTargetValue(std::max(kFloorDb, DspUtils::AmpToDb(rms, kSilence, kFloorDb)));
    mSmoother.Update();
    Show(param, mSmoother.GetCurrentValue());
}
