/*
 * Keeps a sum and a count per bin and divides only in GetValues, so each added value costs one
 * addition and one increment, and Reset zeroes both arrays without reallocating them.
 */
#include "toolkit/AvgHistogram.h"

#include <algorithm>

AvgHistogram::AvgHistogram(int numBins) {
    mSums.Set(nullptr, std::max(numBins, 0));
    // Sized from mSums' actual size, so both arrays hold the count that GetNumBins reports.
    mCounts.Set(nullptr, mSums.GetSize());
}

void AvgHistogram::AddValue(int bin, double x) {
    if (bin < 0 || bin >= GetNumBins()) return;
    mSums[bin] += x;
    mCounts[bin] += 1;
}

void AvgHistogram::AddValues(const KIT_TypedBuf<double>& values) {
    if (values.GetSize() > GetNumBins()) return;
    for (int i = 0; i < values.GetSize(); ++i) AddValue(i, values[i]);
}

void AvgHistogram::GetValues(KIT_TypedBuf<double>* out) const {
    if (!out) return;
    const int n = GetNumBins();
    out->Resize(n);
    if (out->GetSize() != n) return;
    for (int i = 0; i < n; ++i) (*out)[i] = mCounts[i] > 0 ? mSums[i] / mCounts[i] : 0.0;
}

void AvgHistogram::Reset() {
    const int n = GetNumBins();
    for (int i = 0; i < n; ++i) {
        mSums[i] = 0.0;
        mCounts[i] = 0;
    }
}
