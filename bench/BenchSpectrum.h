#pragma once
// The magnitude spectrum the benchmarks judge a converter's output by.
#include "toolkit/Fft.h"

#include <cmath>
#include <vector>

namespace benchsupport {

// Magnitudes of natural bins 0 .. n/2 - 1 of the last n values of signal,
// Hann-windowed (bin k lies at k x rate / n); empty when signal holds fewer
// than n values. n: a power of two the toolkit's FFT takes (2..32768).
inline std::vector<double> HannSpectrum(const std::vector<double>& signal, int n) {
    if (signal.size() < static_cast<size_t>(n)) return {};
    const double pi = 3.14159265358979323846;
    std::vector<ComplexValue> x(static_cast<size_t>(n));
    const size_t start = signal.size() - static_cast<size_t>(n);
    for (int i = 0; i < n; ++i) {
        const double w = 0.5 * (1 - std::cos(2 * pi * i / (n - 1)));
        x[i] = {signal[start + i] * w, 0.0};
    }
    FftComplex(x.data(), n, 0);
    std::vector<double> magnitudes(static_cast<size_t>(n / 2));
    for (int k = 0; k < n / 2; ++k) {
        const ComplexValue v = x[FftPermuteIndex(n, k)];
        magnitudes[k] = std::hypot(v.re, v.im);
    }
    return magnitudes;
}

} // namespace benchsupport
