#pragma once
// One-shot conversion of a whole buffer from one sample rate to another, over
// the streaming resampler in its plug-in setting (linear interpolation, one
// low-pass section, feed mode).
// [main thread] offline tool code: every member may allocate.
#include "toolkit/KIT_TypedBuf.h"
#include "toolkit/StreamResampler.h"

class Resampler2 {
public:
    // Rates in Hz; see SetRates.
    Resampler2(double inputRate, double outputRate);
    virtual ~Resampler2() = default;
    Resampler2(const Resampler2&) = delete;
    Resampler2& operator=(const Resampler2&) = delete;

    // Stores the rates; the stream resampler takes them when both are above 0.
    void SetRates(double inputRate, double outputRate);

    // Equal rates: output becomes a copy of input. Otherwise output holds
    // trunc(input count * output rate / input rate) samples converted as one
    // stream from the start; the converter routinely delivers a frame or so
    // less (it holds back the last input frame), and only that missing tail is
    // zeroed. False, output unchanged, when a rate is not finite or below 1 Hz
    // or the count does not fit an int.
    bool Resample(const KIT_TypedBuf<double>& input, KIT_TypedBuf<double>& output);
    // The same conversion; kept under the name other tool code calls.
    bool Resample2(const KIT_TypedBuf<double>& input, KIT_TypedBuf<double>& output);

    // One call with a temporary converter.
    static bool Resample(const KIT_TypedBuf<double>& input, KIT_TypedBuf<double>& output,
                         double inputRate, double outputRate);
    static bool Resample2(const KIT_TypedBuf<double>& input, KIT_TypedBuf<double>& output,
                          double inputRate, double outputRate);

private:
    StreamResampler mResampler;
    double mInputRate;
    double mOutputRate;
};
