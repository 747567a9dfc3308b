/*
 * Keeps one exponentially smoothed value per bin in mValues, sized once by the constructor.
 * AddValue blends an input into one bin, AddValues and SetValues act only on buffers of exactly
 * the bin count, and Reset refills every bin with the default.
 */
#include "toolkit/SmoothAvgHistogram.h"

#include <algorithm>

SmoothAvgHistogram::SmoothAvgHistogram(int numBins, double smoothCoeff, double defaultValue)
    : mSmoothCoeff(smoothCoeff), mDefault(defaultValue) {
    mValues.Set(nullptr, std::max(numBins, 0));
    Reset();
}

void SmoothAvgHistogram::AddValue(int bin, double x) {
    if (bin < 0 || bin >= GetNumBins()) return;
    // With a coefficient of 0.9, a bin at 0 fed 1 becomes 0.1, then 0.19 after a second 1.
    mValues[bin] = (1.0 - mSmoothCoeff) * x + mSmoothCoeff * mValues[bin];
}

void SmoothAvgHistogram::AddValues(const KIT_TypedBuf<double>& values) {
    if (values.GetSize() != GetNumBins()) return;
    for (int i = 0; i < values.GetSize(); ++i) AddValue(i, values[i]);
}

void SmoothAvgHistogram::SetValues(const KIT_TypedBuf<double>& values) {
    if (values.GetSize() != GetNumBins()) return;
    for (int i = 0; i < values.GetSize(); ++i) mValues[i] = values[i];
}

void SmoothAvgHistogram::GetValues(KIT_TypedBuf<double>* out) const {
    if (out) out->CopyFrom(mValues);
}

void SmoothAvgHistogram::Reset() {
    for (int i = 0; i < GetNumBins(); ++i) mValues[i] = mDefault;
}
