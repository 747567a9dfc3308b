// The channel accessors and the whole-buffer transforms of FftProcessObj16.
#include "toolkit/FftProcessObj16.h"

#include "toolkit/DspUtils.h"
#include "toolkit/DspUtilsScale.h"
#include "toolkit/DspUtilsSpectrum.h"
#include "toolkit/Fft.h"
#include "toolkit/ProcessObjChannel.h"

#include <cmath>

namespace {

// Largest transform the whole-buffer helpers accept; a padded length above it makes them fail.
constexpr int kMaxFftSize = 32768;
// Powers at or below this take 0 instead of their logarithm, so silent bins never put a huge
// negative log into the cepstrum.
constexpr double kLogFloor = 1e-15;

// samples zero-extended to the next power of two; false when that is past
// the largest transform.
bool PaddedToPowerOfTwo(const KIT_TypedBuf<double>& samples, KIT_TypedBuf<double>& padded) {
    // For example 1000 samples give n = 1024, while 1024 stay at 1024. The size is checked before
    // any copying, so a rejected input costs nothing.
    const int n = DspUtils::NextPowerOfTwo(samples.GetSize());
    if (n < 2 || n > kMaxFftSize) return false;
    padded.CopyFrom(samples);
    DspUtils::ResizeFillZeros(padded, n);
    // False when the buffer did not reach n, so callers never transform a buffer of the wrong
    // size.
    return padded.GetSize() == n;
}

// Natural-order spectrum -> the transform's order, transformed back in place.
void InverseInPlace(const KIT_TypedBuf<ComplexValue>& spectrum, KIT_TypedBuf<ComplexValue>& work) {
    const int n = spectrum.GetSize();
    work.Resize(n);
    // The complex transform takes its input in this table's order, so natural bin k goes to slot
    // position[k]. The callers read the result in natural sample order.
    const int* position = FftPermuteTable(n);
    for (int k = 0; k < n; ++k) work[position[k]] = spectrum[k];
    // Flag 1 selects the inverse, which is unscaled, so the values come out n times those of a 1 /
    // n inverse.
    FftComplex(work.Get(), n, 1);
}

bool SpectrumOf(const KIT_TypedBuf<double>& samples, KIT_TypedBuf<ComplexValue>& spectrum) {
    KIT_TypedBuf<double> padded;
    if (!PaddedToPowerOfTwo(samples, padded)) return false;
    // Forward transform scaled by 1 / n, in natural bin order.
    FftProcessObj16::ComputeFft(padded, &spectrum);
    return true;
}

bool MagnPhase(const KIT_TypedBuf<double>& samples, KIT_TypedBuf<double>* magns,
               KIT_TypedBuf<double>* phases, bool half) {
    KIT_TypedBuf<ComplexValue> spectrum;
    // Null outputs return false before any work and change nothing.
    if (!magns || !phases) return false;
    if (!SpectrumOf(samples, spectrum)) {
        // A failed padding empties both outputs, so earlier values are never taken for a result.
        magns->Resize(0);
        phases->Resize(0);
        return false;
    }
    // Keeps bins 0 .. n/2 - 1; for 1000 samples that is 512 of the 1024 bins.
    if (half) DspUtils::TakeHalf(spectrum);
    DspUtils::ComplexToMagnPhase(*magns, *phases, spectrum);
    return true;
}

bool ToSamples(const KIT_TypedBuf<double>& magns, const KIT_TypedBuf<double>& phases,
               KIT_TypedBuf<double>* samples, bool half) {
    // In half mode the buffers hold half a spectrum: 512 magnitudes and phases give a 1024-point
    // inverse.
    const int n = half ? 2 * magns.GetSize() : magns.GetSize();
    // Every check comes before any work, so a failed call leaves samples as they were.
    if (!samples || phases.GetSize() != magns.GetSize() || !FftIsSupportedSize(n)) return false;
    KIT_TypedBuf<ComplexValue> spectrum;
    DspUtils::MagnPhaseToComplex(spectrum, magns, phases);
    if (half) {
        spectrum.Resize(n);
        // Rebuilding the upper half by conjugate symmetry makes the spectrum that of a real
        // signal.
        DspUtils::FillSecondFftHalf(spectrum);
    }
    // The unscaled inverse undoes the forward's 1 / n, so magnitudes and phases from
    // ComputeMagnPhase give the samples back.
    FftProcessObj16::ComputeIfft(spectrum, samples);
    return true;
}

} // namespace

ProcessObj* FftProcessObj16::GetChannelProcessObj(int i) const {
    const ProcessObjChannel* channel = GetChannel(i);
    // GetChannel does the range check; the accessors below rely on it before indexing mChannels
    // directly.
    return channel ? channel->GetProcessObj() : nullptr;
}

KIT_TypedBuf<double>* FftProcessObj16::GetChannelInput(int i) {
    return GetChannel(i) ? mChannels[i]->GetInputFifo() : nullptr;
}

KIT_TypedBuf<ComplexValue>* FftProcessObj16::GetChannelSpectrum(int i) {
    return GetChannel(i) ? mChannels[i]->GetSpectrum() : nullptr;
}

KIT_TypedBuf<double>* FftProcessObj16::GetChannelResult(int i) {
    return GetChannel(i) ? mChannels[i]->GetResult() : nullptr;
}

void FftProcessObj16::ComputeFft(const KIT_TypedBuf<double>& frame,
                                 KIT_TypedBuf<ComplexValue>* spectrum) {
    KIT_TypedBuf<ComplexValue> work;
    // A null spectrum does nothing. The scratch is a fresh local, so each call allocates.
    if (spectrum) ProcessObjChannel::ComputeFft(frame, spectrum, 1, &work);
}

void FftProcessObj16::ComputeIfft(const KIT_TypedBuf<ComplexValue>& spectrum,
                                  KIT_TypedBuf<double>* result) {
    KIT_TypedBuf<ComplexValue> work;
    if (result) ProcessObjChannel::ComputeIfft(spectrum, result, 1, &work);
}

bool FftProcessObj16::ComputeMagnPhase(const KIT_TypedBuf<double>& samples,
                                       KIT_TypedBuf<double>* magns, KIT_TypedBuf<double>* phases) {
    return MagnPhase(samples, magns, phases, false);
}

bool FftProcessObj16::ComputeMagnPhaseHalf(const KIT_TypedBuf<double>& samples,
                                           KIT_TypedBuf<double>* magns,
                                           KIT_TypedBuf<double>* phases) {
    return MagnPhase(samples, magns, phases, true);
}

bool FftProcessObj16::MagnPhaseToSamples(const KIT_TypedBuf<double>& magns,
                                         const KIT_TypedBuf<double>& phases,
                                         KIT_TypedBuf<double>* samples) {
    return ToSamples(magns, phases, samples, false);
}

bool FftProcessObj16::MagnPhaseToSamplesHalf(const KIT_TypedBuf<double>& magns,
                                             const KIT_TypedBuf<double>& phases,
                                             KIT_TypedBuf<double>* samples) {
    return ToSamples(magns, phases, samples, true);
}

bool FftProcessObj16::ComputeCepstrum(const KIT_TypedBuf<double>& samples,
                                      KIT_TypedBuf<double>* out) {
    if (!out) return false;
    KIT_TypedBuf<ComplexValue> spectrum;
    if (!SpectrumOf(samples, spectrum)) {
        out->Resize(0);
        return false;
    }
    // n is the padded length, for example 1024 for 1000 samples, of which out keeps 512.
    const int n = spectrum.GetSize();
    for (int k = 0; k < n; ++k) {
        const double power = spectrum[k].re * spectrum[k].re + spectrum[k].im * spectrum[k].im;
        // The imaginary part is set to 0 because the log power spectrum is real; its inverse is
        // the cepstrum.
        spectrum[k] = {power > kLogFloor ? std::log(power) : 0.0, 0.0};
    }
    KIT_TypedBuf<ComplexValue> work;
    // The inverse is unscaled, so each value is n times too large. Dividing the squared magnitude
    // by n * n below gives |c / n|^2.
    InverseInPlace(spectrum, work);
    out->Resize(n / 2);
    for (int i = 0; i < n / 2; ++i) {
        const ComplexValue c = work[i];
        (*out)[i] = (c.re * c.re + c.im * c.im) / (static_cast<double>(n) * n);
    }
    return true;
}

bool FftProcessObj16::RealInverseFft(const KIT_TypedBuf<ComplexValue>& spectrum,
                                     KIT_TypedBuf<double>* samples, bool normalize) {
    const int n = spectrum.GetSize();
    // A count that is not an FFT size returns false with samples untouched; nothing is padded
    // here.
    if (!samples || !FftIsSupportedSize(n)) return false;
    KIT_TypedBuf<ComplexValue> work;
    InverseInPlace(spectrum, work);
    samples->Resize(n);
    // Use normalize = false for spectra from ComputeFft, whose 1 / n the plain inverse already
    // undoes. Use true to divide by n for an unscaled spectrum.
    const double scale = normalize ? 1.0 / n : 1.0;
    for (int i = 0; i < n; ++i) (*samples)[i] = work[i].re * scale;
    return true;
}
