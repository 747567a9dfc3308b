#pragma once
// A level meter drawn from a picture strip. Its bound parameter holds the
// level in dB (the parameter's range is the meter's span); the level is
// smoothed as it rises and falls back by itself on idle passes.
#include "framework/IBitmapControl.h"
#include "toolkit/ParamSmoother.h"

#include <atomic>

class IParam;

class VuMeterControl : public IBitmapControl {
public:
    // The quietest level shown, in dB, and the fall of one idle pass.
    static constexpr double kFloorDb = -60.0;
    static constexpr double kDecayDb = 1.2;
    // Amplitudes at or below this count as silence.
    static constexpr double kSilence = 1e-15;

    // decay: the level falls by kDecayDb on each idle pass. informHost: each
    // idle pass also sends the parameter to the host as a gesture.
    VuMeterControl(IEffectBase* plug, int x, int y, int paramIdx, const IBitmap* bitmap,
                   int blendMethod, bool decay, bool informHost);

    // [any thread] Ignored while frozen, otherwise as IControl.
    void SetValueFromPlug(double value) override;
    // [GUI thread] takes the plug-in mutex. Informs the host, then decays
    // (see the flags); nothing without a plug-in or parameter.
    void OnGUIIdle() override;

    // [audio thread, with the plug-in mutex held as the render path holds it]
    // no allocation. The RMS of channel 0 over nSamples (the mean of
    // channels 0 and 1 with two or more channels) in dB, floored at
    // kFloorDb, smoothed one step and stored, clamped to the range, in
    // parameter paramIdx; the meter then shows it. No channels or no samples
    // read as silence.
    void SetLevelFromSamples(const double* const* channels, int nChannels, int nSamples,
                             int paramIdx);

    void SetInformHost(bool inform) { mInformHost = inform; }
    // [any thread] While frozen every value from the plug-in is ignored.
    void SetFrozen(bool frozen) { mFrozen.store(frozen); }
    bool GetFrozen() const { return mFrozen.load(); }

private:
    // Stores level in param (clamped, the minimum winning) and shows it.
    void Show(IParam* param, double level);

    ParamSmoother mSmoother;
    bool mDecay;
    bool mInformHost;
    std::atomic<bool> mFrozen{false};
};
