/*
 * Keeps two per-bin envelopes, mMin and mMax, both sized by the constructor and never resized
 * afterwards, so GetNumBins reads mMin's size and bounds every index. AddValue moves at most one
 * envelope per call, and GetAvgValues works out the mean on demand rather than storing it.
 */
#include "toolkit/MinMaxAvgHistogram.h"

#include <algorithm>

MinMaxAvgHistogram::MinMaxAvgHistogram(int numBins, double smoothCoeff, double defaultValue)
    : mSmoothCoeff(smoothCoeff), mDefault(defaultValue) {
    mMin.Set(nullptr, std::max(numBins, 0));
    mMax.Set(nullptr, mMin.GetSize());
    Reset();
}

void MinMaxAvgHistogram::AddValue(int bin, double x) {
    if (bin < 0 || bin >= GetNumBins()) return;
    // Only a strictly lower value moves the minimum. With s = 0.5, min 0 and x = -2, min becomes
    // -1; a later x of -1 then leaves it at -1.
    if (x < mMin[bin]) mMin[bin] = (1.0 - mSmoothCoeff) * x + mSmoothCoeff * mMin[bin];
    if (x > mMax[bin]) mMax[bin] = (1.0 - mSmoothCoeff) * x + mSmoothCoeff * mMax[bin];
}

void MinMaxAvgHistogram::AddValues(const KIT_TypedBuf<double>& values) {
    // A shorter buffer updates only its first bins; the remaining bins keep their envelopes.
    if (values.GetSize() > GetNumBins()) return;
    for (int i = 0; i < values.GetSize(); ++i) AddValue(i, values[i]);
}

void MinMaxAvgHistogram::SetValues(const KIT_TypedBuf<double>& values) {
    if (values.GetSize() != GetNumBins()) return;
    for (int i = 0; i < values.GetSize(); ++i) mMin[i] = mMax[i] = values[i];
}

void MinMaxAvgHistogram::GetMinValues(KIT_TypedBuf<double>* out) const {
    if (out) out->CopyFrom(mMin);
}

void MinMaxAvgHistogram::GetMaxValues(KIT_TypedBuf<double>* out) const {
    if (out) out->CopyFrom(mMax);
}

void MinMaxAvgHistogram::GetAvgValues(KIT_TypedBuf<double>* out) const {
    if (!out) return;
    // Copying mMin first sizes out to the bin count, so the loop stays within mMax.
    out->CopyFrom(mMin);
    for (int i = 0; i < out->GetSize(); ++i) (*out)[i] = ((*out)[i] + mMax[i]) / 2.0;
}

void MinMaxAvgHistogram::Reset() {
    for (int i = 0; i < GetNumBins(); ++i) mMin[i] = mMax[i] = mDefault;
}
