/*
 * Runs one channel of a short-time Fourier pipeline. Input blocks queue in an input FIFO, and each
 * frame of bufferSize samples is copied from its front, windowed, zero-padded to bufferSize *
 * freqRes, transformed and inverted, then synthesis-windowed and summed into an accumulator. Each
 * stage calls the matching ProcessObj hook, passing the side-chain channel's buffer of the same
 * kind when one is set, and once ExtractFrame marks a frame skipped every later stage returns
 * early. AdvanceHop moves one finished hop from the accumulator into the output FIFO, and
 * GetOutputSamples serves blocks from that FIFO after counting down the latency. Windows are
 * rebuilt lazily: the method setters only mark them dirty, and the next Reserve, WindowFrame or
 * WindowResult rebuilds them.
 */
#include "toolkit/ProcessObjChannel.h"

#include "toolkit/BufReserve.h"
#include "toolkit/DspUtils.h"
#include "toolkit/DspUtilsAnalysis.h"
#include "toolkit/Fft.h"
#include "toolkit/FftBufOps.h"
#include "toolkit/ProcessObj.h"
#include "toolkit/Window.h"

#include <algorithm>

using fftbuf::ConsumeFront;
using fftbuf::CopyInto;
using fftbuf::SetSize;

// The hop and the latency start at bufferSize; overlapping and freqRes keep their defaults of 1
// until Reset(bufferSize, ...) replaces them.
ProcessObjChannel::ProcessObjChannel(ProcessObj* processObj, int bufferSize)
    : mProcessObj(processObj), mBufferSize(bufferSize), mHop(bufferSize), mLatency(bufferSize),
      mLatencyLeft(bufferSize) {
    FftInit(); // the tables must exist before the first frame reaches the audio thread
}

void ProcessObjChannel::Reset(int bufferSize, int overlapping, int freqRes, double sampleRate) {
    // Clamping keeps the frame, hop and transform sizes positive; sampleRate is passed on
    // unchecked.
    mBufferSize = std::max(bufferSize, 1);
    mOverlapping = std::max(overlapping, 1);
    mFreqRes = std::max(freqRes, 1);
    mSampleRate = sampleRate;
    mLatency = mBufferSize;
    Reset();
}

void ProcessObjChannel::Reset() {
    // n is the frame length and size is the zero-padded transform length. For bufferSize 1024,
    // freqRes 2 and overlapping 4, size is 2048, the accumulator holds 4096 samples and the hop is
    // 256.
    const int n = mBufferSize, size = mBufferSize * mFreqRes;
    // A hop of 0 (overlap above the frame size) would never consume input.
    mHop = std::max(n / mOverlapping, 1);
    MakeWindows();
    // Emptying both FIFOs drops any queued audio, so the output restarts with the full latency of
    // zeros set below.
    SetSize(mInputFifo, 0);
    SetSize(mResult, n);
    DspUtils::FillZero(mResult);
    // Twice the padded size leaves room for a full result plus the hop-by-hop shifting in
    // AdvanceHop, which keeps this size constant.
    SetSize(mAccumulator, 2 * size);
    DspUtils::FillZero(mAccumulator);
    SetSize(mOutputFifo, 0);
    SetSize(mSpectrum, size);
    DspUtils::FillZero(mSpectrum);
    // Scratch reaches its working size here, not in the first frame.
    SetSize(mWork, size);
    SetSize(mHopBuf, mHop);
    // Every hook call checks for a null ProcessObj, so a channel without one still runs its
    // buffers.
    if (mProcessObj) mProcessObj->Reset(mBufferSize, mOverlapping, mFreqRes, mSampleRate);
    mLatencyLeft = mLatency;
    mFrameSkipped = false;
}

bool ProcessObjChannel::Reserve(int maxInput, int maxOutput, int maxOutputHop) {
    // Windows changed since the last reset would be rebuilt, with their
    // scratch, in the first frame.
    if (mWindowsDirty) MakeWindows();
    // Each ReserveCapacity call comes before && ok, so it still runs after an earlier failure; ok
    // collects every result.
    bool ok = mAnalysisWindow.GetSize() == mBufferSize && mSynthesisWindow.GetSize() == mBufferSize;
    // The hop buffer and output FIFO are sized for the larger of the channel's hop and the longest
    // hop the ProcessObj may leave.
    const int hop = std::max(mHop, maxOutputHop);
    // Frames run while a whole frame is buffered, so less than one frame is
    // left when the next block arrives.
    ok = kitbuf::ReserveCapacity(mInputFifo, mBufferSize - 1 + std::max(maxInput, 0)) && ok;
    // The frame and result reach bufferSize * freqRes once ForwardFft zero-pads the frame and the
    // inverse transform writes the result.
    ok = kitbuf::ReserveCapacity(mFrame, mBufferSize * mFreqRes) && ok;
    ok = kitbuf::ReserveCapacity(mResult, mBufferSize * mFreqRes) && ok;
    ok = kitbuf::ReserveCapacity(mHopBuf, hop) && ok;
    // Finished samples wait at most the latency, less the frame's fill time,
    // plus one hop before a block of up to maxOutput takes them.
    return kitbuf::ReserveCapacity(mOutputFifo, mLatency + std::max(maxOutput, 0) + hop) && ok;
}

void ProcessObjChannel::MakeWindows() {
    const int n = mBufferSize;
    int analysis = mAnalysisMethod, synthesis = mSynthesisMethod;
    double p = 1.0;
    // kHannPow becomes a Hann window raised to p = overlapping / 4: overlapping 8 gives p = 2,
    // overlapping 4 gives a plain Hann, and below 2 overlaps p stays 1.
    if (analysis == kHannPow || synthesis == kHannPow) {
        if (analysis == kHannPow) analysis = kHann;
        if (synthesis == kHannPow) synthesis = kHann;
        if (mOverlapping >= 2) p = mOverlapping * 0.25;
    }
    if (analysis == kHann)
        Window::MakeHanningPow(n, mAnalysisWindow, p);
    else
        Window::MakeConstWindow(n, mAnalysisWindow, 1.0);

    // A gain check that fails (-1) leaves the window unnormalised.
    if (synthesis == kHann) {
        Window::MakeHanningPow(n, mSynthesisWindow, p);
        // With a rectangular analysis window, the synthesis window alone supplies the overlap-add
        // gain. Two Hann windows with overlapping 1 match neither branch and stay unscaled.
        if (analysis == kRectangular) {
            Window::NormalizeWindowCOLA(mSynthesisWindow, mOverlapping);
        } else if (analysis == kHann && mOverlapping >= 2) {
            // The gain of the analysis and synthesis windows together.
            Window::MakeHanningPow(n, mWindowScratch, 2.0 * p);
            // Hann^p times Hann^p is Hann^(2p), so the product's gain is measured in scratch and
            // applied to the synthesis window only.
            const double gain = Window::CheckCOLA(mWindowScratch, mOverlapping);
            if (gain > 0.0) Window::ScaleWindow(mSynthesisWindow, gain);
        }
    } else {
        Window::MakeConstWindow(n, mSynthesisWindow, 1.0);
        // With a rectangular synthesis window, the Hann analysis window carries the normalisation.
        if (analysis == kHann && synthesis == kRectangular)
            Window::NormalizeWindowCOLA(mAnalysisWindow, mOverlapping);
        else if (analysis == kRectangular && synthesis == kRectangular)
            Window::NormalizeWindowCOLA(mSynthesisWindow, mOverlapping);
    }
    mWindowsDirty = false;
}

const KIT_TypedBuf<double>* ProcessObjChannel::SideFrame() const {
    // This is the side chain's frame as that channel last left it.
    return mSideChain ? &mSideChain->mFrame : nullptr;
}

const KIT_TypedBuf<double>* ProcessObjChannel::SideResult() const {
    return mSideChain ? &mSideChain->mResult : nullptr;
}

void ProcessObjChannel::ExtractFrame() {
    // After a skipped frame, AdvanceHop consumes nothing, so the buffered input waits for the next
    // block.
    if (!HasFullFrame()) {
        mFrameSkipped = true;
        return;
    }
    mFrameSkipped = false;
    // The frame is copied, not consumed. AdvanceHop drops only one hop, so consecutive frames
    // overlap by bufferSize - hop samples.
    CopyInto(mFrame, mInputFifo.Get(), mBufferSize);
    if (mProcessObj) mProcessObj->ProcessFrame(&mFrame, SideFrame());
}

void ProcessObjChannel::WindowFrame() {
    if (mFrameSkipped) return;
    // Rebuilding here applies a window method set since the last frame before this frame is
    // windowed.
    if (mWindowsDirty) MakeWindows();
    SetSize(mResult, mFrame.GetSize());
    ApplyAnalysisWindow(mFrame);
    if (mProcessObj) mProcessObj->ProcessWindowedFrame(&mFrame, SideFrame());
}

void ProcessObjChannel::ForwardFft() {
    if (mFrameSkipped) return;
    // The energy is measured on the windowed frame before padding; WindowResult compares the
    // result against it.
    mInputEnergy = mKeepEnergy ? DspUtils::ComputeAvgAbs(mFrame) : 0.0;
    // Zero-padding gives freqRes times as many bins for the same frame: 1024 samples with freqRes
    // 2 become 2048.
    if (mFreqRes > 1) DspUtils::ResizeFillZeros(mFrame, mBufferSize * mFreqRes);
    // With skipFft the spectrum keeps its previous contents; the inverse stage
    // alone decides the result.
    if (!mSkipFft) ComputeFft(mFrame, &mSpectrum, mFreqRes, &mWork);
}

void ProcessObjChannel::SpectrumStage() {
    if (mFrameSkipped || mSkipFft) return;
    if (mProcessObj)
        mProcessObj->ProcessSpectrum(&mSpectrum, mSideChain ? &mSideChain->mSpectrum : nullptr);
}

void ProcessObjChannel::InverseFft() {
    if (mFrameSkipped) return;
    // With skipIfft the padded frame itself becomes the result, so any change made to the spectrum
    // is bypassed.
    if (mSkipIfft)
        CopyInto(mResult, mFrame);
    else
        ComputeIfft(mSpectrum, &mResult, mFreqRes, &mWork);
    if (mProcessObj) mProcessObj->ProcessIfftResult(&mResult, SideResult());
}

void ProcessObjChannel::WindowResult() {
    if (mFrameSkipped) return;
    if (mKeepEnergy) {
        const double a = DspUtils::ComputeAvgAbs(mResult);
        // A silent result keeps gain 1 rather than dividing by zero. An input average of 0.5 and a
        // result average of 0.25 give gain 2, which is applied only with overlapping above 1.
        const double g = a > 0.0 ? mInputEnergy / a : 1.0;
        if (mOverlapping > 1) DspUtils::MultValues(mResult, g);
    }
    if (mProcessObj) mProcessObj->ProcessResult(&mResult, SideResult());
    // The window is rebuilt after ProcessResult, so that hook sees the result before the synthesis
    // window is applied.
    if (mWindowsDirty) MakeWindows();
    // Only the first bufferSize samples are windowed; a zero-padded tail is left as it is, and
    // OverlapAdd never reads it.
    ApplySynthesisWindow(mResult);
}

void ProcessObjChannel::ApplyAnalysisWindow(KIT_TypedBuf<double>& buf) const {
    MultiplyByWindow(buf, mAnalysisWindow);
}

void ProcessObjChannel::ApplySynthesisWindow(KIT_TypedBuf<double>& buf) const {
    MultiplyByWindow(buf, mSynthesisWindow);
}

void ProcessObjChannel::MultiplyByWindow(KIT_TypedBuf<double>& buf,
                                         const KIT_TypedBuf<double>& window) {
    // Using the shorter length keeps a window and buffer of different sizes from reaching past
    // either one.
    const int count = std::min(buf.GetSize(), window.GetSize());
    double* x = buf.Get();
    const double* w = window.Get();
    for (int i = 0; i < count; ++i) x[i] *= w[i];
}

void ProcessObjChannel::OverlapAdd() {
    if (mFrameSkipped) return;
    if (mProcessObj) mProcessObj->ProcessWindowedResult(&mResult, SideResult());
    const int n = mBufferSize;
    // A result or accumulator shorter than a frame, as before the first Reset, is left out of the
    // sum.
    if (n < 1 || mResult.GetSize() < n || mAccumulator.GetSize() < n) return;
    double* acc = mAccumulator.Get();
    const double* result = mResult.Get();
    // Every frame adds from the accumulator's start, because AdvanceHop shifts the sum by one hop
    // after each frame.
    for (int i = 0; i < n; ++i) acc[i] += result[i];
}

void ProcessObjChannel::AdvanceHop() {
    if (mFrameSkipped) return;
    const int hop = mHop;
    // Consuming one hop makes the next frame start hop samples later in the input.
    if (hop <= mInputFifo.GetSize()) ConsumeFront(mInputFifo, hop);

    const int accSize = mAccumulator.GetSize();
    if (accSize < mBufferSize) return;
    // The first hop samples of the sum are final: after the shift below, later frames add only
    // from the next hop onward. The ProcessObj may change the hop, and the FIFO takes whatever
    // size it leaves.
    CopyInto(mHopBuf, mAccumulator.Get(), std::min(hop, accSize));
    if (mProcessObj) mProcessObj->ProcessOutputHop(&mHopBuf);
    mOutputFifo.Add(mHopBuf.Get(), mHopBuf.GetSize());

    // Shift the sum by one hop and open a zeroed hop at its end.
    if (hop >= accSize)
        SetSize(mAccumulator, 0);
    else if (accSize > mBufferSize)
        ConsumeFront(mAccumulator, hop);
    // In the usual case the size stays constant: with 2048 samples and a hop of 256, it drops to
    // 1792 and grows back to 2048 with 256 zeros.
    const int kept = mAccumulator.GetSize();
    // A failed resize leaves the accumulator at the kept size, without the zeroed hop.
    if (!SetSize(mAccumulator, kept + hop)) return;
    DspUtils::FillZero(mAccumulator.Get() + kept, hop);
}

void ProcessObjChannel::AddSamples(const KIT_TypedBuf<double>& samples) {
    mInputFifo.Add(samples.Get(), samples.GetSize());
}

bool ProcessObjChannel::GetOutputSamples(KIT_TypedBuf<double>* out, int n) {
    const int left = mLatencyLeft, available = mOutputFifo.GetSize();
    auto zeroOut = [&]() {
        if (!out) return false;
        if (!SetSize(*out, n)) return false;
        DspUtils::FillZero(*out);
        return true;
    };
    // While the remaining latency covers the whole block, the block is zeros and the FIFO is
    // untouched. A latency of 1024 with blocks of 256 gives four zero blocks; the count reaches 0
    // on the fourth, which still returns false.
    if (left >= n) {
        zeroOut();
        mLatencyLeft = std::max(0, left - n);
        return false;
    }
    // The block starts with left zeros, and the FIFO supplies the other n - left samples: latency
    // 100 with n 256 takes 156. When they are not buffered, or out is null, nothing is consumed
    // and the count is kept.
    if (left > 0 || available < n) {
        if (!zeroOut()) return false;
        const int m = std::max(0, n - left);
        if (available < m) return false;
        std::copy(mOutputFifo.Get(), mOutputFifo.Get() + m, out->Get() + left);
        ConsumeFront(mOutputFifo, m);
        mLatencyLeft = 0;
        return true;
    }
    // With no latency left and a full block buffered, the samples are copied straight; a null out
    // simply discards n samples.
    if (out) {
        if (!SetSize(*out, n)) return false;
        std::copy(mOutputFifo.Get(), mOutputFifo.Get() + n, out->Get());
    }
    ConsumeFront(mOutputFifo, n);
    return true;
}

void ProcessObjChannel::SetAnalysisMethod(int method) {
    mAnalysisMethod = method;
    mWindowsDirty = true;
}

void ProcessObjChannel::SetSynthesisMethod(int method) {
    mSynthesisMethod = method;
    mWindowsDirty = true;
}

void ProcessObjChannel::SetLatency(int latency) {
    // A negative delay cannot be served; the host would be told it as well.
    mLatency = std::max(latency, 0);
    // Changing the latency restarts the count, so the next blocks are zeros again even in the
    // middle of a stream.
    mLatencyLeft = mLatency;
}

void ProcessObjChannel::ComputeFft(const KIT_TypedBuf<double>& frame,
                                   KIT_TypedBuf<ComplexValue>* spectrum, int freqRes,
                                   KIT_TypedBuf<ComplexValue>* work) {
    const int n = frame.GetSize();
    // An empty frame leaves an empty spectrum.
    if (!SetSize(*spectrum, n) || n == 0) return;
    // A silent frame skips the transform and yields exact zeros; a failed scratch resize takes the
    // same path.
    if (DspUtils::IsAllZero(frame) || !SetSize(*work, n)) {
        DspUtils::FillZero(*spectrum);
        return;
    }
    const double* x = frame.Get();
    ComplexValue* w = work->Get();
    // For n 4096 and freqRes 2, each sample is multiplied by 2/4096 = 1/2048, one over the
    // unpadded frame length.
    const double scale = 1.0 / n;
    for (int i = 0; i < n; ++i) w[i] = {x[i] * scale * freqRes, 0.0};
    FftComplex(w, n, 0);
    ComplexValue* out = spectrum->Get();
    // The table maps each natural-order bin k to its place in the transform output; a null table
    // means the output is already in order.
    const int* position = FftPermuteTable(n);
    for (int k = 0; k < n; ++k) out[k] = w[position ? position[k] : k];
}

void ProcessObjChannel::ComputeIfft(const KIT_TypedBuf<ComplexValue>& spectrum,
                                    KIT_TypedBuf<double>* result, int freqRes,
                                    KIT_TypedBuf<ComplexValue>* work) {
    const int n = spectrum.GetSize();
    if (!SetSize(*result, n) || n == 0) return;
    if (DspUtils::IsAllZero(spectrum) || !SetSize(*work, n)) {
        DspUtils::FillZero(*result);
        return;
    }
    const ComplexValue* in = spectrum.Get();
    ComplexValue* w = work->Get();
    const int* position = FftPermuteTable(n);
    // The bins are scattered back through the same table, undoing the reordering of ComputeFft
    // before the inverse transform.
    for (int k = 0; k < n; ++k) w[position ? position[k] : k] = in[k];
    FftComplex(w, n, 1);
    double* out = result->Get();
    // Dividing by freqRes cancels the forward freqRes / n scaling together with the factor n of
    // the unscaled inverse, so a spectrum left unchanged gives back the frame.
    const double scale = 1.0 / freqRes;
    for (int i = 0; i < n; ++i) out[i] = w[i].re * scale;
}
