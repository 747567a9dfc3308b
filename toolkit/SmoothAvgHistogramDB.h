#pragma once
// SmoothAvgHistogram over levels in normalised decibels: each amplitude is
// converted with AmpToDbNormRange(minDb, maxDb) before smoothing, and the bins
// are read back as amplitudes (NormDbToAmp), so the smoothing follows the
// ear rather than the amplitude.
// [any thread] one owner at a time; only the constructor and GetValues
// allocate.
#include "toolkit/SmoothAvgHistogram.h"

class SmoothAvgHistogramDB {
public:
    // defaultValue: an amplitude. minDb < maxDb.
    SmoothAvgHistogramDB(int numBins, double smoothCoeff, double defaultValue, double minDb,
                         double maxDb);
    virtual ~SmoothAvgHistogramDB() = default;
    SmoothAvgHistogramDB(const SmoothAvgHistogramDB&) = delete;
    SmoothAvgHistogramDB& operator=(const SmoothAvgHistogramDB&) = delete;

    int GetNumBins() const { return mHistogram.GetNumBins(); }
    // Amplitudes; the rules of SmoothAvgHistogram for bins and lengths.
    void AddValue(int bin, double x);
    void AddValues(const KIT_TypedBuf<double>& values);
    void SetValues(const KIT_TypedBuf<double>& values);
    // out = every bin as an amplitude.
    void GetValues(KIT_TypedBuf<double>* out) const;
    void Reset() { mHistogram.Reset(); }

private:
    // values converted into scratch, which it is resized to; false when the
    // count is not the bin count.
    bool Convert(const KIT_TypedBuf<double>& values);

    double mMinDb;
    double mMaxDb;
    SmoothAvgHistogram mHistogram; // normalised dB
    KIT_TypedBuf<double> mScratch;
};
