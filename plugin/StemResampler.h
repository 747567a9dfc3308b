#pragma once
// The rate converter setting shared by the separation's input and output
// sides: windowed-sinc interpolation, feed mode, one channel per call.
//
// The sinc has 64 taps for input rates up to 96000 Hz, and 64 more for every
// further 96000 Hz, so that its transition band keeps its width in Hz: at
// 18 kHz the whole chain loses at most a few hundredths of a dB and its
// aliases and images stay below -80 dB at every host rate. Its look-ahead
// (half the taps, at the converter's input rate) fits within the hop of
// margin that the plug-in's latency leaves, so the reported latency holds.
#include "toolkit/StreamResampler.h"

#include <cmath>

constexpr int kStemSincTaps = 64;
// Fractional slices of the sinc table: the table is interpolated linearly
// between neighbouring slices.
constexpr int kStemSincSlices = 256;

// Taps of the sinc for a converter whose input runs at inputRate Hz.
inline int StemSincTaps(double inputRate) {
    const double spans = std::ceil(inputRate / 96000.0);
    return kStemSincTaps * (spans > 1.0 ? static_cast<int>(std::fmin(spans, 64.0)) : 1);
}

// [audio thread or under the plug-in lock] Configures resampler for
// inputRate -> outputRate (Hz) and starts a new stream. The sinc table is
// (re)built by StreamResampler::Reserve or the first block.
inline void ConfigureStemResampler(StreamResampler& resampler, double inputRate,
                                   double outputRate) {
    resampler.Reset(0.0);
    resampler.SetMode(false, 0, true, StemSincTaps(inputRate), kStemSincSlices);
    resampler.feedMode = true;
    resampler.SetRates(inputRate, outputRate);
}
