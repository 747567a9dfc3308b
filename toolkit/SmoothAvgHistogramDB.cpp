/*
 * Wraps a SmoothAvgHistogram whose bins hold normalised dB. Inputs pass through AmpToDbNormRange
 * on the way in, whole buffers via mScratch, and through NormDbToAmp on the way out, so the inner
 * histogram never holds an amplitude.
 */
#include "toolkit/SmoothAvgHistogramDB.h"

#include "toolkit/DspUtilsScale.h"

SmoothAvgHistogramDB::SmoothAvgHistogramDB(int numBins, double smoothCoeff, double defaultValue,
                                           double minDb, double maxDb)
    : mMinDb(minDb), mMaxDb(maxDb),
      mHistogram(numBins, smoothCoeff, DspUtils::AmpToDbNormRange(defaultValue, minDb, maxDb)) {
    // Scratch is sized to the bin count once; if it ends up shorter, Convert refuses every buffer.
    mScratch.Set(nullptr, mHistogram.GetNumBins());
}

bool SmoothAvgHistogramDB::Convert(const KIT_TypedBuf<double>& values) {
    if (values.GetSize() != GetNumBins() || mScratch.GetSize() != GetNumBins()) return false;
    for (int i = 0; i < values.GetSize(); ++i)
        mScratch[i] = DspUtils::AmpToDbNormRange(values[i], mMinDb, mMaxDb);
    return true;
}

void SmoothAvgHistogramDB::AddValue(int bin, double x) {
    mHistogram.AddValue(bin, DspUtils::AmpToDbNormRange(x, mMinDb, mMaxDb));
}

void SmoothAvgHistogramDB::AddValues(const KIT_TypedBuf<double>& values) {
    if (Convert(values)) mHistogram.AddValues(mScratch);
}

void SmoothAvgHistogramDB::SetValues(const KIT_TypedBuf<double>& values) {
    if (Convert(values)) mHistogram.SetValues(mScratch);
}

void SmoothAvgHistogramDB::GetValues(KIT_TypedBuf<double>* out) const {
    if (!out) return;
    mHistogram.GetValues(out);
    // The inner histogram has just copied its dB bins into out; they are turned back into
    // amplitudes in place.
    for (int i = 0; i < out->GetSize(); ++i)
        (*out)[i] = DspUtils::NormDbToAmp((*out)[i], mMinDb, mMaxDb);
}
