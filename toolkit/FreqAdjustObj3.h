#pragma once
// Phase-vocoder frequency estimate: from the phase advance of each bin
// between two successive frames, the frequency each bin really holds; and
// the inverse, phases accumulated from such frequencies.
// [any thread] one owner at a time; only Reset allocates.
#include "toolkit/KIT_TypedBuf.h"

class FreqAdjustObj3 {
public:
    // See Reset.
    FreqAdjustObj3(int bufferSize, int overlapping, int oversampling, double sampleRate);
    virtual ~FreqAdjustObj3() = default;
    FreqAdjustObj3(const FreqAdjustObj3&) = delete;
    FreqAdjustObj3& operator=(const FreqAdjustObj3&) = delete;

    // bufferSize N (the FFT size), overlapping (frames per N samples),
    // oversampling (zero-padding factor), sample rate in Hz. Works on the
    // N / 2 bins of a real frame's spectrum; clears both phase memories.
    // Values that are not above 0 leave the object without bins (every call
    // then does nothing).
    void Reset(int bufferSize, int overlapping, int oversampling, double sampleRate);
    int GetNumBins() const { return mPrevPhases.GetSize(); }

    // freqs[i] = (sr / N) (d / e + i), e = 2 pi / (oversampling overlapping),
    // d = the phase advance of bin i less e i, wrapped into (-pi, pi]; the
    // phases are remembered for the next frame. Nothing unless both buffers
    // hold the bin count.
    void ComputeRealFrequencies(const KIT_TypedBuf<double>& phases, KIT_TypedBuf<double>& freqs);
    // The inverse: each bin's phase accumulates (f / (sr / N) - i) e + e i and
    // is output wrapped into (-pi, pi]. Nothing unless both buffers hold the
    // bin count.
    void ComputePhases(const KIT_TypedBuf<double>& freqs, KIT_TypedBuf<double>& phases);

    // Into (-pi, pi]: fmod by 2 pi, then one turn up or down.
    static double WrapPhase(double x);
    // x - (k + k mod 2) pi with k = trunc(x / pi): into [-pi, pi].
    static double PrincipalPhase(double x);
    // Into [0, 2 pi).
    static double WrapPhasePositive(double x);

private:
    double mBinHz = 0.0;
    double mExpected = 0.0; // e, the phase advance per bin per frame
    KIT_TypedBuf<double> mPrevPhases;
    KIT_TypedBuf<double> mSumPhases;
};
