#pragma once
// The rate converter setting shared by the separation's input and output
// sides: windowed-sinc interpolation, feed mode, one channel per call.
//
// The sinc has 64 taps, and 64 more for every further 2.2 of the ratio of
// input to output rate where it downsamples, so that its transition band
// keeps its width relative to the output rate: at 18 kHz (or 0.8 of the
// output's Nyquist frequency where that is lower) the whole chain loses at
// most 0.14 dB, and its aliases and images stay at the STFT's own floor near
// -99 dB, at every host rate from 22050 to 192000 Hz. The sinc is centred (no
// delay of its own), and its look-ahead (half the taps, at the converter's
// input rate) fits within the hop of margin that the plug-in's latency
// leaves, so the reported latency is the exact delay.
#include "toolkit/StreamResampler.h"

#include <cmath>

constexpr int kStemSincTaps = 64;
// Fractional slices of the sinc table: the table is interpolated linearly
// between neighbouring slices.
constexpr int kStemSincSlices = 256;

// Taps of the sinc for a converter from inputRate to outputRate (Hz).
inline int StemSincTaps(double inputRate, double outputRate) {
    const double spans = std::ceil(inputRate / outputRate / 2.2);
    return kStemSincTaps * (spans > 1.0 ? static_cast<int>(std::fmin(spans, 64.0)) : 1);
}

// [audio thread or under the plug-in lock] Configures resampler for
// inputRate -> outputRate (Hz) and starts a new stream. The sinc table is
// (re)built by StreamResampler::Reserve or the first block.
inline void ConfigureStemResampler(StreamResampler& resampler, double inputRate,
                                   double outputRate) {
    resampler.Reset(0.0);
    resampler.SetMode(false, 0, true, StemSincTaps(inputRate, outputRate), kStemSincSlices);
    resampler.feedMode = true;
    resampler.SetRates(inputRate, outputRate);
}
