#pragma once
// Per-bin minimum and maximum envelopes of successive spectra: a value below
// the minimum pulls it down, (1 - s) x + s min, a value above the maximum
// pulls that up likewise; values between leave both. s in [0, 1].
// [any thread] one owner at a time; only the constructor and the getters
// allocate.
#include "toolkit/KIT_TypedBuf.h"

class MinMaxAvgHistogram {
public:
    // Both envelopes start at defaultValue; numBins below 0 counts as 0.
    MinMaxAvgHistogram(int numBins, double smoothCoeff, double defaultValue);
    virtual ~MinMaxAvgHistogram() = default;
    MinMaxAvgHistogram(const MinMaxAvgHistogram&) = delete;
    MinMaxAvgHistogram& operator=(const MinMaxAvgHistogram&) = delete;

    int GetNumBins() const { return mMin.GetSize(); }
    // A bin out of range is ignored.
    void AddValue(int bin, double x);
    // values[i] to bin i; ignored when values is longer than the histogram.
    void AddValues(const KIT_TypedBuf<double>& values);
    // Both envelopes become values; ignored unless the counts match.
    void SetValues(const KIT_TypedBuf<double>& values);
    void GetMinValues(KIT_TypedBuf<double>* out) const;
    void GetMaxValues(KIT_TypedBuf<double>* out) const;
    // (min + max) / 2 per bin.
    void GetAvgValues(KIT_TypedBuf<double>* out) const;
    // Both envelopes back to the default.
    void Reset();

private:
    KIT_TypedBuf<double> mMin;
    KIT_TypedBuf<double> mMax;
    double mSmoothCoeff;
    double mDefault;
};
