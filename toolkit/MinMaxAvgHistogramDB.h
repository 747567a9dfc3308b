#pragma once
// MinMaxAvgHistogram over levels in normalised decibels (AmpToDbNormRange
// with minDb and maxDb); the envelopes are read back as amplitudes.
// [any thread] one owner at a time; only the constructor and the getters
// allocate.
#include "toolkit/MinMaxAvgHistogram.h"

class MinMaxAvgHistogramDB {
public:
    // defaultValue: an amplitude. minDb < maxDb.
    MinMaxAvgHistogramDB(int numBins, double smoothCoeff, double defaultValue, double minDb,
                         double maxDb);
    virtual ~MinMaxAvgHistogramDB() = default;
    MinMaxAvgHistogramDB(const MinMaxAvgHistogramDB&) = delete;
    MinMaxAvgHistogramDB& operator=(const MinMaxAvgHistogramDB&) = delete;

    int GetNumBins() const { return mHistogram.GetNumBins(); }
    // Amplitudes; the rules of MinMaxAvgHistogram for bins and lengths.
    void AddValue(int bin, double x);
    void AddValues(const KIT_TypedBuf<double>& values);
    void SetValues(const KIT_TypedBuf<double>& values);
    // Each envelope, or their mean taken in dB, as amplitudes.
    void GetMinValues(KIT_TypedBuf<double>* out) const;
    void GetMaxValues(KIT_TypedBuf<double>* out) const;
    void GetAvgValues(KIT_TypedBuf<double>* out) const;
    void Reset() { mHistogram.Reset(); }

private:
    void ToAmplitudes(KIT_TypedBuf<double>* out) const;

    double mMinDb;
    double mMaxDb;
    MinMaxAvgHistogram mHistogram; // normalised dB
};
