/*
 * Turns per-bin phases of successive frames into the frequencies they hold, and back.
 * ComputeRealFrequencies keeps each bin's previous phase and ComputePhases a running phase sum, so
 * each must see the frames in order. Reset sizes both memories and derives the bin width and
 * expected advance they share.
 */
#include "toolkit/FreqAdjustObj3.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;

} // namespace

FreqAdjustObj3::FreqAdjustObj3(int bufferSize, int overlapping, int oversampling,
                               double sampleRate) {
    Reset(bufferSize, overlapping, oversampling, sampleRate);
}

void FreqAdjustObj3::Reset(int bufferSize, int overlapping, int oversampling, double sampleRate) {
    // Unusable values, NaN or infinite rates included, give zero bins, and every later call then
    // does nothing.
    const bool usable = bufferSize >= 2 && overlapping > 0 && oversampling > 0 &&
                        std::isfinite(sampleRate) && sampleRate > 0.0;
    const int bins = usable ? bufferSize / 2 : 0;
    mPrevPhases.Set(nullptr, bins);
    mSumPhases.Set(nullptr, bins);
    if (bins == 0) return;
    mBinHz = sampleRate / bufferSize;
    // For example oversampling 1 and overlapping 4 give e = pi / 2, so bin i is expected to
    // advance i pi / 2 per frame.
    mExpected = kTwoPi / (static_cast<double>(oversampling) * overlapping);
}

void FreqAdjustObj3::ComputeRealFrequencies(const KIT_TypedBuf<double>& phases,
                                            KIT_TypedBuf<double>& freqs) {
    const int n = GetNumBins();
    if (n == 0 || phases.GetSize() != n || freqs.GetSize() != n) return;
    for (int i = 0; i < n; ++i) {
        const double d = WrapPhase(phases[i] - mPrevPhases[i] - mExpected * i);
        freqs[i] = mBinHz * (d / mExpected + i);
        mPrevPhases[i] = phases[i];
    }
}

void FreqAdjustObj3::ComputePhases(const KIT_TypedBuf<double>& freqs,
                                   KIT_TypedBuf<double>& phases) {
    const int n = GetNumBins();
    if (n == 0 || phases.GetSize() != n || freqs.GetSize() != n) return;
    for (int i = 0; i < n; ++i) {
        // Kept wrapped so that the sum keeps its precision over long runs.
        mSumPhases[i] =
            WrapPhase(mSumPhases[i] + (freqs[i] / mBinHz - i) * mExpected + mExpected * i);
        phases[i] = mSumPhases[i];
    }
}

double FreqAdjustObj3::WrapPhase(double x) {
    double r = std::fmod(x, kTwoPi);
    if (r > kPi)
        r -= kTwoPi;
    else if (r <= -kPi)
        r += kTwoPi;
    return r;
}

double FreqAdjustObj3::PrincipalPhase(double x) {
    const double q = std::trunc(x / kPi);
    if (!(std::fabs(q) < 9.0e15)) return WrapPhase(x); // beyond exact integers
    const int64_t k = static_cast<int64_t>(q);
    // k + k mod 2 is an even multiple. For x = 3.5 pi, k = 3 and 4 pi is taken off, giving -0.5
    // pi. For x = -3.5 pi, k = -3 and -3 + -1 = -4, giving 0.5 pi.
    return x - static_cast<double>(k + k % 2) * kPi;
}

double FreqAdjustObj3::WrapPhasePositive(double x) {
    double r = std::fmod(x, kTwoPi);
    if (r < 0.0) r += kTwoPi;
    // Adding 2 pi to a tiny negative remainder can round to exactly 2 pi; that maps to 0 so the
    // range stays half-open.
    return r >= kTwoPi ? 0.0 : r;
}
