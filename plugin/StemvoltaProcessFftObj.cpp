/*
 * Applies the mask predictor's four stem masks to one channel's spectrum each frame, and converts
 * each finished 44100 Hz output hop to the host rate. ProcessSpectrum borrows the masks' rows from
 * the shared predictor. Where all four rows reach, it computes each bin's soft and hard factors
 * two bins at a time with SSE2; beyond that it uses the scalar SoftFactor and HardFactor. It then
 * blends the two factors by the soft/hard setting and scales each complex bin in place.
 * ProcessSpectrumReference reaches the same values through magnitudes and phases, and it is the
 * path taken while prediction pictures are collected. ProcessOutputHop carries the fraction of a
 * host sample from one hop to the next, so the output length follows the exact rate ratio.
 */
#include "plugin/StemvoltaProcessFftObj.h"

#include "plugin/MaskPredictor.h"
#include "plugin/StemResampler.h"
#include "toolkit/DspUtils.h"
#include "toolkit/DspUtilsSpectrum.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <emmintrin.h>

// The processor applies the predictor's masks at the predictor's rate.
static_assert(StemvoltaProcessFftObj::kNumStems == MaskPredictor::kNumStems, "stem count");
// The hop conversion treats the predictor's frames as being at this same rate.
static_assert(StemvoltaProcessFftObj::kStftRate == MaskPredictor::kStftRate, "chain rate");

namespace {

// Mask sums at or below this in magnitude are not divided, and a hard choice won by stem 0 below
// it gives a gain of 0.
constexpr double kMaskSumFloor = 1e-10;

// Index 0 is the magnitudes and 1 .. 4 are stems 0 .. 3, the same order as mDebugSpectrograms.
const char* const kPredictionImages[StemvoltaProcessFftObj::kNumStems + 1] = {
    "pred-mix.ppm", "pred-source0.ppm", "pred-source1.ppm", "pred-source2.ppm", "pred-source3.ppm"};

// ComputeMasksSoft calls of debugging processors, process-wide: the pictures
// are written once, by the processor whose call reaches the count. Atomic,
// as the processors of several instances run on several audio threads.
std::atomic<int>& DebugCalls() {
    // A function-local static is made once, on first use by whichever thread gets there, and every
    // processor shares it.
    static std::atomic<int> calls{0};
    return calls;
}

} // namespace

StemvoltaProcessFftObj::StemvoltaProcessFftObj(int bufferSize, MaskPredictor* predictor)
    : ProcessObj(bufferSize), mPredictor(predictor) {
    // Every per-frame buffer at its working size once, so frames never grow them.
    const int half = std::max(1, bufferSize / 2);
    // half is at least 1, so a buffer size of 0 or 1 still gives one-bin buffers.
    mHalf.Resize(half, false);
    for (KIT_TypedBuf<double>* buf :
         {&mMagnitude, &mPhase, &mSoft, &mHard, &mBlend, &mSoftFactor, &mHardFactor})
        buf->Resize(half, false);
    // Configures the conversion from 44100 Hz to the default host rate of 44100 Hz.
    ResetOutputResampler();
}

StemvoltaProcessFftObj::~StemvoltaProcessFftObj() = default;

void StemvoltaProcessFftObj::Reset(int bufferSize, int overlapping, int freqRes,
                                   double sampleRate) {
    ProcessObj::Reset(bufferSize, overlapping, freqRes, sampleRate);
    // The engine's rate becomes the host rate. The carry is cleared so that the new stream owes no
    // fraction from the old one.
    mHostSampleRate = sampleRate;
    mOutputResampler.Reset(0.0);
    mOutputResampler.SetRates(kStftRate, mHostSampleRate);
    mCarry = 0.0;
}

// Keeps the host rate, gains, thresholds and blend; only the trackers, the output stream and the
// carry start over.
void StemvoltaProcessFftObj::Reset() {
    ResetTracking();
    mOutputResampler.Reset(0.0);
    mOutputResampler.SetRates(kStftRate, mHostSampleRate);
    mCarry = 0.0;
}

void StemvoltaProcessFftObj::ResetOutputResampler() {
    ConfigureStemResampler(mOutputResampler, kStftRate, mHostSampleRate);
}

void StemvoltaProcessFftObj::SetHostSampleRate(double rate) {
    mHostSampleRate = rate;
    ResetOutputResampler();
}

// The room is the hop's host samples rounded up, plus 2. Example: maxHop 512 at 48000 Hz gives 512
// * 48000 / 44100 = 557.28, rounded up to 558, plus 2 is 560; the larger of 512 and 560 is
// returned. At 44100 Hz nothing is reserved, and 514 comes back.
int StemvoltaProcessFftObj::PrepareHops(int maxHop) {
    if (maxHop <= 0) return 0;
    // At the STFT rate the hops pass unconverted: no sinc table is built.
    if (mHostSampleRate != kStftRate && !mOutputResampler.Reserve(maxHop, 1)) return -1;
    // ProcessOutputHop's largest count: the hop's host samples and a carried one.
    const double room = std::ceil(maxHop * mHostSampleRate / kStftRate) + 2.0;
    // Written as a negated test so that a NaN room, from a NaN host rate, also fails.
    if (!(room < INT_MAX)) return -1;
    const int n = std::max(1, static_cast<int>(room));
    mResampled.Resize(n, false);
    if (mResampled.GetSize() != n) return -1;
    return std::max(maxHop, n);
}

void StemvoltaProcessFftObj::SetStemGain(int stem, double gain) {
    if (stem >= 0 && stem < kNumStems) mGain[stem] = gain;
}

void StemvoltaProcessFftObj::SetStemThreshold(int stem, double threshold) {
    if (stem >= 0 && stem < kNumStems) mThreshold[stem] = threshold;
}

void StemvoltaProcessFftObj::SetSoftHard(double softHard) {
    mSoftHard = softHard;
}

// scSpectrum is not read; every mask comes from the predictor.
void StemvoltaProcessFftObj::ProcessSpectrum(KIT_TypedBuf<ComplexValue>* spectrum,
                                             const KIT_TypedBuf<ComplexValue>* scSpectrum) {
    if (!spectrum) return;
    // The pictures collect what ComputeMasksSoft sees: the reference's steps.
    if (mDebug) {
        ProcessSpectrumReference(spectrum);
        return;
    }
    // half counts the lower bins that are scaled here; the upper half is rebuilt from them at the
    // end.
    const int half = spectrum->GetSize() / 2;
    if (half < 1) return;

    // ProcessSpectrumReference's result in one pass over the bins, in place.
    // The blended factor of a bin's magnitude is real and its phase is kept,
    // so the bin is scaled by the factor: the same values, up to the
    // rounding of the magnitude and phase that the reference goes through,
    // without a square root, arctangent, cosine and sine per bin. The mask
    // factors of the bins that all four masks cover come first, from the
    // branch-free loop.
    MaskRows rows;
    // covered counts the bins reached by every mask row, both factor buffers and the spectrum's
    // half, and only those go through ComputeFactors. Example: a half of 1024 with mask rows of
    // 1024, 1024, 512 and 1024 gives covered 512.
    const bool masks = TakeMaskRows(rows);
    int covered = 0;
    if (masks) {
        covered = std::min(half, std::min(mSoftFactor.GetSize(), mHardFactor.GetSize()));
        for (int k = 0; k < kNumStems; ++k) covered = std::min(covered, rows.size[k]);
        ComputeFactors(rows, covered, mSoftFactor.Get(), mHardFactor.Get());
    }
    ComplexValue* bins = spectrum->Get();
    const double* soft = mSoftFactor.Get();
    const double* hard = mHardFactor.Get();
    for (int i = 0; i < covered; ++i) {
        // Example: masks 0.6, 0.2, 0.1, 0.1, thresholds 0, gains 1, 0, 0, 0 and softHard 0.5 give
        // a soft factor of 0.6 and a hard factor of 1 (stem 0 wins), so the bin is scaled by 0.8.
        const double gain = DspUtils::Interp(soft[i], hard[i], mSoftHard);
        bins[i] = {gain * bins[i].re, gain * bins[i].im};
    }
    // Bins past covered use the scalar factors, with missing masks read as 0. Without a predictor
    // every bin gets gain 0, so the frame comes out silent.
    for (int i = covered; i < half; ++i) {
        double gain = 0.0;
        if (masks) {
            double m[kNumStems];
            MasksAt(rows, i, m);
            gain = DspUtils::Interp(SoftFactor(m), HardFactor(m), mSoftHard);
        }
        bins[i] = {gain * bins[i].re, gain * bins[i].im};
    }
    DspUtils::FillSecondFftHalf(*spectrum);
}

namespace {

// c ? a : b, lane by lane (c all ones or all zeros).
inline __m128d Select(__m128d c, __m128d a, __m128d b) {
    // Bitwise: lanes where c is all ones pass a and the others pass b, with no branch.
    return _mm_or_pd(_mm_and_pd(c, a), _mm_andnot_pd(c, b));
}
// x < t ? 0 : x, the sensitivity.
inline __m128d Sensitivity(__m128d x, __m128d t) {
    // A NaN compares false and is kept, as with ApplySensitivity's scalar test.
    return _mm_andnot_pd(_mm_cmplt_pd(x, t), x);
}

} // namespace

// SoftFactor and HardFactor of bins 0 .. count - 1, two bins per step with
// every test a select and every quotient computed, then kept or not; each
// value is the scalar functions' to the bit (the same operations in the same
// order, lane by lane). The odd last bin takes the scalar functions.
void StemvoltaProcessFftObj::ComputeFactors(const MaskRows& rows, int count, double* soft,
                                            double* hard) const {
    const __m128d zero = _mm_setzero_pd();
    const __m128d floor = _mm_set1_pd(kMaskSumFloor);
    // Clearing the sign bit gives |sum| for the floor test, as std::fabs does.
    const __m128d absMask = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffLL));
    __m128d t[kNumStems], g[kNumStems];
    for (int k = 0; k < kNumStems; ++k) {
        t[k] = _mm_set1_pd(mThreshold[k]);
        g[k] = _mm_set1_pd(mGain[k]);
    }
    int i = 0;
    for (; i + 2 <= count; i += 2) {
        __m128d m[kNumStems], a[kNumStems], h[kNumStems];
        for (int k = 0; k < kNumStems; ++k) {
            // Unaligned loads, so the rows need no 16-byte alignment.
            m[k] = _mm_loadu_pd(rows.data[k] + i);
            a[k] = Sensitivity(m[k], t[k]);
        }
        const __m128d sum = _mm_add_pd(_mm_add_pd(_mm_add_pd(a[0], a[1]), a[2]), a[3]);
        // Both quotients are always computed. Where |sum| is not above the floor the undivided
        // value is selected, so the infinities or NaNs of a zero sum never reach the result.
        const __m128d normalise = _mm_cmpgt_pd(_mm_and_pd(sum, absMask), floor);
        for (int k = 0; k < kNumStems; ++k)
            a[k] = Sensitivity(Select(normalise, _mm_div_pd(a[k], sum), a[k]), t[k]);
        const __m128d s01 = _mm_add_pd(_mm_mul_pd(a[0], g[0]), _mm_mul_pd(a[1], g[1]));
        const __m128d s012 = _mm_add_pd(_mm_mul_pd(a[2], g[2]), s01);
        // Summed in SoftFactor's order, m3*g3 + (m2*g2 + (m0*g0 + m1*g1)), so the result stays
        // bit-identical.
        _mm_storeu_pd(soft + i, _mm_add_pd(_mm_mul_pd(a[3], g[3]), s012));

        // MAXPD(0, m) is m < 0 ? 0 : m, NaNs and signed zeros as std::max(m, 0).
        for (int k = 0; k < kNumStems; ++k) h[k] = Sensitivity(_mm_max_pd(zero, m[k]), t[k]);
        __m128d best = h[0];
        // Stem 0's gain, or 0 where its value is below the floor, as in HardFactor.
        __m128d gain = _mm_andnot_pd(_mm_cmplt_pd(h[0], floor), g[0]);
        for (int k = 1; k < kNumStems; ++k) {
            // Strict less-than: a stem takes over only with a larger value, so ties stay with the
            // lower stem.
            const __m128d over = _mm_cmplt_pd(best, h[k]);
            gain = Select(over, g[k], gain);
            best = Select(over, h[k], best);
        }
        _mm_storeu_pd(hard + i, gain);
    }
    // At most one bin is left here, when count is odd.
    for (; i < count; ++i) {
        double m[kNumStems];
        for (int k = 0; k < kNumStems; ++k) m[k] = rows.data[k][i];
        soft[i] = SoftFactor(m);
        hard[i] = HardFactor(m);
    }
}

// Works on a copy of bins 0 .. half - 1 in mHalf; when that resize falls short, the spectrum is
// left untouched.
void StemvoltaProcessFftObj::ProcessSpectrumReference(KIT_TypedBuf<ComplexValue>* spectrum) {
    if (!spectrum) return;
    const int half = spectrum->GetSize() / 2;
    if (half < 1) return;
    mHalf.Resize(half, false);
    if (mHalf.GetSize() != half) return;
    std::memcpy(mHalf.Get(), spectrum->Get(), sizeof(ComplexValue) * half);

    // Both paths scale the magnitudes by their factors; the blend is then rebuilt into bins with
    // the original phases.
    DspUtils::ComplexToMagnPhase(mMagnitude, mPhase, mHalf);
    ComputeMasksSoft(mMagnitude, mSoft);
    ComputeMasksHard(mMagnitude, mHard);
    DspUtils::Interp(mBlend, mSoft, mHard, mSoftHard);
    DspUtils::MagnPhaseToComplex(mHalf, mBlend, mPhase);

    std::memcpy(spectrum->Get(), mHalf.Get(), sizeof(ComplexValue) * half);
    DspUtils::FillSecondFftHalf(*spectrum);
}

// The rows are read straight from the predictor's buffers, not copied, and their sizes can differ
// from stem to stem.
bool StemvoltaProcessFftObj::TakeMaskRows(MaskRows& rows) const {
    if (!mPredictor) return false;
    for (int k = 0; k < kNumStems; ++k) {
        const KIT_TypedBuf<double>& mask = mPredictor->GetMaskBuf(k);
        rows.data[k] = mask.Get();
        rows.size[k] = mask.GetSize();
    }
    return true;
}

// When the resize falls short, the result is false and out is left as the resize left it, not
// zeroed.
bool StemvoltaProcessFftObj::PrepareMaskOutput(const KIT_TypedBuf<double>& magnitude,
                                               KIT_TypedBuf<double>& out, MaskRows& rows) const {
    const int n = magnitude.GetSize();
    out.Resize(n, false);
    if (out.GetSize() != n) return false;
    if (!TakeMaskRows(rows)) {
        DspUtils::FillZero(out);
        return false;
    }
    return true;
}

inline void StemvoltaProcessFftObj::MasksAt(const MaskRows& rows, int i,
                                            double m[kNumStems]) const {
    // Bins past a row's end read as 0, so a short mask mutes its stem there.
    for (int k = 0; k < kNumStems; ++k) m[k] = i < rows.size[k] ? rows.data[k][i] : 0.0;
}

// Strict test: a value equal to its threshold stays. With the default thresholds of 1, only values
// of at least 1 survive.
inline void StemvoltaProcessFftObj::ApplySensitivity(double m[kNumStems]) const {
    for (int k = 0; k < kNumStems; ++k)
        if (m[k] < mThreshold[k]) m[k] = 0.0;
}

// Example: 1, 1, 2, 0 gives 0.25, 0.25, 0.5, 0, while a sum of 1e-11 leaves the values as they
// are.
inline void StemvoltaProcessFftObj::NormalizeMasks(double m[kNumStems]) const {
    const double sum = ((m[0] + m[1]) + m[2]) + m[3];
    if (std::fabs(sum) > kMaskSumFloor)
        for (int k = 0; k < kNumStems; ++k) m[k] = m[k] / sum;
}

// The second sensitivity pass removes values that normalisation brought under their threshold.
// With thresholds of 0.3 and masks of 0.5 each, normalising gives 0.25 each, and the factor
// becomes 0.
inline double StemvoltaProcessFftObj::SoftFactor(const double masks[kNumStems]) const {
    double m[kNumStems] = {masks[0], masks[1], masks[2], masks[3]};
    ApplySensitivity(m);
    NormalizeMasks(m);
    ApplySensitivity(m);
    return m[3] * mGain[3] + (m[2] * mGain[2] + (m[0] * mGain[0] + m[1] * mGain[1]));
}

// Negative masks are clamped to 0 first. Example: 0.3, 0.5, 0.5, 0.2 with thresholds 0 picks stem
// 1's gain, keeping the tie with stem 2 through the strict comparison. All zeros give 0, since
// stem 0 is below the floor and no stem beats it.
inline double StemvoltaProcessFftObj::HardFactor(const double masks[kNumStems]) const {
    double m[kNumStems];
    for (int k = 0; k < kNumStems; ++k) m[k] = std::max(masks[k], 0.0);
    ApplySensitivity(m);
    double best = m[0];
    double gain = m[0] < kMaskSumFloor ? 0.0 : mGain[0];
    for (int k = 1; k < kNumStems; ++k) {
        if (best < m[k]) {
            gain = mGain[k];
            best = m[k];
        }
    }
    return gain;
}

// Each call of a debugging processor adds one column to every spectrogram and one to the
// process-wide count. fetch_add makes exactly one caller see the count reach kDebugImageCall.
void StemvoltaProcessFftObj::ComputeMasksSoft(const KIT_TypedBuf<double>& magnitude,
                                              KIT_TypedBuf<double>& out) const {
    ScaleByMaskFactor(magnitude, out, &StemvoltaProcessFftObj::SoftFactor);
    if (!mDebug) return;
    MaskRows rows;
    if (!TakeMaskRows(rows)) return;
    RecordDebugColumns(magnitude, rows);
    if (DebugCalls().fetch_add(1) + 1 == kDebugImageCall) WritePredictionImages();
}

// The stem columns show the masks after one sensitivity pass and normalisation, without
// SoftFactor's second pass. The four columns are allocated on every call.
void StemvoltaProcessFftObj::RecordDebugColumns(const KIT_TypedBuf<double>& magnitude,
                                                const MaskRows& rows) const {
    const int n = magnitude.GetSize();
    std::array<KIT_TypedBuf<double>, kNumStems> normalised;
    for (KIT_TypedBuf<double>& column : normalised) column.Resize(n, false);
    for (int i = 0; i < n; ++i) {
        double m[kNumStems];
        MasksAt(rows, i, m);
        ApplySensitivity(m);
        NormalizeMasks(m);
        for (int k = 0; k < kNumStems; ++k) normalised[k][i] = m[k];
    }
    // The spectrograms exist here because SetDebug(true) makes all five together, and this is only
    // reached while mDebug is set.
    mDebugSpectrograms[0]->AddLine(magnitude);
    for (int k = 0; k < kNumStems; ++k) mDebugSpectrograms[k + 1]->AddLine(normalised[k]);
}

// Turning debugging on again replaces the spectrograms and drops the columns collected so far.
// Only the magnitude picture is shown in dB.
void StemvoltaProcessFftObj::SetDebug(bool on) {
    mDebug = on;
    for (auto& spectrogram : mDebugSpectrograms)
        spectrogram = on ? std::make_unique<DbgSpectrogram>(kDebugRows, -1) : nullptr;
    if (on) mDebugSpectrograms[0]->SetAmpDb(true);
}

// Valid indices are 0 .. kNumStems, five in all.
const DbgSpectrogram* StemvoltaProcessFftObj::GetDebugSpectrogram(int i) const {
    return i >= 0 && i <= kNumStems ? mDebugSpectrograms[i].get() : nullptr;
}

int StemvoltaProcessFftObj::GetDebugCallCount() {
    return DebugCalls().load();
}

// Every spectrogram exists while mDebug is set, since SetDebug makes all five together.
void StemvoltaProcessFftObj::WritePredictionImages() const {
    if (!mDebug) return;
    for (int i = 0; i <= kNumStems; ++i) mDebugSpectrograms[i]->SavePPM8(kPredictionImages[i]);
}

// Uses local buffers on every call. The lower half is split into magnitudes and phases; the
// magnitudes go to the mel frame and back, and the phases are reused.
void StemvoltaProcessFftObj::MelRoundTrip(KIT_TypedBuf<ComplexValue>& spectrum) {
    const int half = spectrum.GetSize() / 2;
    // The mel frame holds a quarter of the half spectrum's bins.
    if (half < 4) return;
    KIT_TypedBuf<ComplexValue> bins;
    bins.Resize(half, false);
    if (bins.GetSize() != half) return;
    std::memcpy(bins.Get(), spectrum.Get(), sizeof(ComplexValue) * half);
    KIT_TypedBuf<double> magnitude, phase, mel, work;
    DspUtils::ComplexToMagnPhase(magnitude, phase, bins);
    MaskPredictor::DownsampleSpectrum(magnitude, mel);
    MaskPredictor::UpsampleMask(mel, work);
    // The spectrum is written back only when mel holds half values at this point; otherwise it
    // stays as it was.
    if (mel.GetSize() != half) return;
    DspUtils::MagnPhaseToComplex(bins, mel, phase);
    std::memcpy(spectrum.Get(), bins.Get(), sizeof(ComplexValue) * half);
    DspUtils::FillSecondFftHalf(spectrum);
}

void StemvoltaProcessFftObj::ComputeMasksHard(const KIT_TypedBuf<double>& magnitude,
                                              KIT_TypedBuf<double>& out) const {
    ScaleByMaskFactor(magnitude, out, &StemvoltaProcessFftObj::HardFactor);
}

// The member-function pointer lets the soft and hard paths share one loop. Without a predictor,
// out is zero-filled instead.
void StemvoltaProcessFftObj::ScaleByMaskFactor(const KIT_TypedBuf<double>& magnitude,
                                               KIT_TypedBuf<double>& out, MaskFactor factor) const {
    MaskRows rows;
    if (!PrepareMaskOutput(magnitude, out, rows)) return;
    const int n = out.GetSize();
    for (int i = 0; i < n; ++i) {
        double m[kNumStems];
        MasksAt(rows, i, m);
        out[i] = (this->*factor)(m)*magnitude[i];
    }
}

void StemvoltaProcessFftObj::ProcessOutputHop(KIT_TypedBuf<double>* hop) {
    if (mHostSampleRate == kStftRate || !hop) return;
    const int n = hop->GetSize();
    if (n <= 0) return;

    double* input = nullptr;
    // granted is the number of input slots the resampler offers, capped at the hop size; only that
    // many samples are copied in.
    const int granted = std::min(mOutputResampler.ResamplePrepare(n, 1, &input), n);

    // Host samples this hop stands for; the fraction left over is carried.
    const double exact = n * mHostSampleRate / kStftRate;
    // Example at 48000 Hz with 512-sample hops: each hop stands for 557.28 samples. The first
    // three hops give 557 each, carrying 0.28, 0.56 and 0.84; the fourth owes 1.11, gives 558 and
    // carries 0.11. That makes 2229 samples out for 2048 in, and the drift never reaches one
    // sample.
    int count = static_cast<int>(exact);
    const double owed = exact - count + mCarry;
    if (owed >= 1.0) {
        mCarry = owed - std::floor(owed);
        count += static_cast<int>(std::floor(owed));
    } else {
        mCarry = owed;
    }

    if (granted > 0) std::memcpy(input, hop->Get(), sizeof(double) * static_cast<size_t>(granted));
    // Keeps room for at least one sample even when count is 0. After PrepareHops for this hop
    // size, that room is already there.
    mResampled.Resize(std::max(count, 1), false);
    if (mResampled.GetSize() < count) return;
    // produced can differ from count, and the hop is resized to hold produced samples.
    const int produced = mOutputResampler.ResampleOut(mResampled.Get(), granted, count, 1);

    hop->Resize(produced, false);
    if (hop->GetSize() != produced) return;
    if (produced > 0)
        std::memcpy(hop->Get(), mResampled.Get(), sizeof(double) * static_cast<size_t>(produced));
}
