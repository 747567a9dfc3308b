#pragma once
// Per-bin exponential smoothing of successive spectra: v = (1 - s) x + s v,
// s in [0, 1] (0 follows the input, 1 never moves).
// [any thread] one owner at a time; only the constructor and GetValues
// allocate.
#include "toolkit/KIT_TypedBuf.h"

class SmoothAvgHistogram {
public:
    // Every bin starts at defaultValue; numBins below 0 counts as 0.
    SmoothAvgHistogram(int numBins, double smoothCoeff, double defaultValue);
    virtual ~SmoothAvgHistogram() = default;
    SmoothAvgHistogram(const SmoothAvgHistogram&) = delete;
    SmoothAvgHistogram& operator=(const SmoothAvgHistogram&) = delete;

    int GetNumBins() const { return mValues.GetSize(); }
    // A bin out of range is ignored.
    void AddValue(int bin, double x);
    // One value per bin; ignored unless values has exactly the bin count.
    void AddValues(const KIT_TypedBuf<double>& values);
    // Loads the bins with values as they are; ignored unless the counts match.
    void SetValues(const KIT_TypedBuf<double>& values);
    // out = a copy of the bins.
    void GetValues(KIT_TypedBuf<double>* out) const;
    // Every bin back to the default.
    void Reset();

private:
    KIT_TypedBuf<double> mValues;
    double mSmoothCoeff;
    double mDefault;
};
