#pragma once
// Per-bin running mean of successive spectra (or any per-bin values).
// [any thread] one owner at a time; only the constructor and GetValues
// allocate.
#include "toolkit/KIT_TypedBuf.h"

#include <cstdint>

class AvgHistogram {
public:
    // numBins below 0 counts as 0.
    explicit AvgHistogram(int numBins);
    virtual ~AvgHistogram() = default;
    AvgHistogram(const AvgHistogram&) = delete;
    AvgHistogram& operator=(const AvgHistogram&) = delete;

    int GetNumBins() const { return mSums.GetSize(); }
    // Adds x to bin's mean; a bin out of range is ignored.
    void AddValue(int bin, double x);
    // Adds values[i] to bin i; ignored when values is longer than the
    // histogram (a shorter one feeds the first bins).
    void AddValues(const KIT_TypedBuf<double>& values);
    // out = each bin's mean, 0 for a bin never added to.
    void GetValues(KIT_TypedBuf<double>* out) const;
    // Forgets every value.
    void Reset();

private:
    KIT_TypedBuf<double> mSums;
    KIT_TypedBuf<int64_t> mCounts;
};
