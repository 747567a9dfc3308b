/*
 * Converts a whole buffer between sample rates by driving the stream resampler once per call. Each
 * conversion resets the resampler, feeds the entire input in one prepare-and-output pass and
 * zeroes any shortfall. The rates are stored for the checks here and passed on only when positive.
 * The static forms build a temporary converter for a single call.
 */
#include "toolkit/Resampler2.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace {

bool UsableRate(double rate) {
    return std::isfinite(rate) && rate >= 1.0; // the stream resampler raises lower rates to 1
}

} // namespace

Resampler2::Resampler2(double inputRate, double outputRate) {
    mResampler.SetMode(true, 1, false, 0, 0);
    mResampler.feedMode = true;
    SetRates(inputRate, outputRate);
}

void Resampler2::SetRates(double inputRate, double outputRate) {
    mInputRate = inputRate;
    mOutputRate = outputRate;
    // Non-positive rates are stored but not passed on, and Resample refuses them; rates between 0
    // and 1 are passed on but refused there too.
    if (inputRate > 0.0 && outputRate > 0.0) mResampler.SetRates(inputRate, outputRate);
}

bool Resampler2::Resample(const KIT_TypedBuf<double>& input, KIT_TypedBuf<double>& output) {
    if (!UsableRate(mInputRate) || !UsableRate(mOutputRate)) return false;
    if (mInputRate == mOutputRate) {
        // The copy is skipped when input and output are the same buffer.
        if (&output != &input) output.CopyFrom(input);
        return true;
    }
    const int count = input.GetSize();
    // For example, 1000 samples converted from 44100 to 48000 Hz give trunc(1088.43) = 1088.
    const double wanted = std::trunc(count * mOutputRate / mInputRate);
    if (wanted > INT_MAX) return false;
    const int n = static_cast<int>(wanted);
    KIT_TypedBuf<double> converted;
    converted.Resize(n);
    // A size other than n means the allocation failed; output is left untouched.
    if (converted.GetSize() != n) return false;
    // Each call converts a stream of its own: nothing of the previous buffer
    // may lead into this one.
    mResampler.Reset(0.0);
    int produced = 0;
    if (count > 0 && n > 0) {
        double* in = nullptr;
        const int granted = mResampler.ResamplePrepare(count, 1, &in);
        // Only as many frames as the resampler grants are copied into its input.
        const int fed = granted < count ? granted : count;
        if (fed > 0) std::memcpy(in, input.Get(), sizeof(double) * static_cast<size_t>(fed));
        produced = mResampler.ResampleOut(converted.Get(), fed, n, 1);
    }
    if (produced < n)
        std::memset(converted.Get() + produced, 0,
                    sizeof(double) * static_cast<size_t>(n - produced));
    // Output is replaced only here, after the conversion finished, so input and output may be the
    // same buffer.
    output = std::move(converted);
    return true;
}

bool Resampler2::Resample2(const KIT_TypedBuf<double>& input, KIT_TypedBuf<double>& output) {
    return Resample(input, output);
}

bool Resampler2::Resample(const KIT_TypedBuf<double>& input, KIT_TypedBuf<double>& output,
                          double inputRate, double outputRate) {
    Resampler2 resampler(inputRate, outputRate);
    return resampler.Resample(input, output);
}

bool Resampler2::Resample2(const KIT_TypedBuf<double>& input, KIT_TypedBuf<double>& output,
                           double inputRate, double outputRate) {
    return Resample(input, output, inputRate, outputRate);
}
