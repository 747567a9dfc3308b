/*
 * Wraps a MinMaxAvgHistogram that holds normalised dB levels. Every amplitude going in passes
 * through AmpToDbNormRange with the stored range, and every envelope coming out is converted back
 * by NormDbToAmp in ToAmplitudes. The default is converted once at construction, so Reset restores
 * that level.
 */
#include "toolkit/MinMaxAvgHistogramDB.h"

#include "toolkit/DspUtilsScale.h"

MinMaxAvgHistogramDB::MinMaxAvgHistogramDB(int numBins, double smoothCoeff, double defaultValue,
                                           double minDb, double maxDb)
    : mMinDb(minDb), mMaxDb(maxDb),
      mHistogram(numBins, smoothCoeff, DspUtils::AmpToDbNormRange(defaultValue, minDb, maxDb)) {}

void MinMaxAvgHistogramDB::AddValue(int bin, double x) {
    mHistogram.AddValue(bin, DspUtils::AmpToDbNormRange(x, mMinDb, mMaxDb));
}

void MinMaxAvgHistogramDB::AddValues(const KIT_TypedBuf<double>& values) {
    // Without this check, a too-long buffer would still update its first bins, because the inner
    // AddValue drops only indices past the end.
    if (values.GetSize() > GetNumBins()) return;
    for (int i = 0; i < values.GetSize(); ++i) AddValue(i, values[i]);
}

void MinMaxAvgHistogramDB::SetValues(const KIT_TypedBuf<double>& values) {
    if (values.GetSize() != GetNumBins()) return;
    // The conversion runs on a copy, so the const input keeps its amplitudes.
    KIT_TypedBuf<double> levels;
    levels.CopyFrom(values);
    for (int i = 0; i < levels.GetSize(); ++i)
        levels[i] = DspUtils::AmpToDbNormRange(levels[i], mMinDb, mMaxDb);
    mHistogram.SetValues(levels);
}

// Every caller has already rejected a null out before reaching this.
void MinMaxAvgHistogramDB::ToAmplitudes(KIT_TypedBuf<double>* out) const {
    for (int i = 0; i < out->GetSize(); ++i)
        (*out)[i] = DspUtils::NormDbToAmp((*out)[i], mMinDb, mMaxDb);
}

void MinMaxAvgHistogramDB::GetMinValues(KIT_TypedBuf<double>* out) const {
    if (!out) return;
    mHistogram.GetMinValues(out);
    ToAmplitudes(out);
}

void MinMaxAvgHistogramDB::GetMaxValues(KIT_TypedBuf<double>* out) const {
    if (!out) return;
    mHistogram.GetMaxValues(out);
    ToAmplitudes(out);
}

void MinMaxAvgHistogramDB::GetAvgValues(KIT_TypedBuf<double>* out) const {
    if (!out) return;
    // The mean is formed between the two normalised dB levels and only then converted, not between
    // the two amplitudes.
    mHistogram.GetAvgValues(out);
    ToAmplitudes(out);
}
