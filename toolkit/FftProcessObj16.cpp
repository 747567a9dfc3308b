/*
 * Runs a set of per-channel FFT pipelines in lockstep, with side-chain channels placed after the
 * main channels. Each block takes three steps: AddSamples copies the block into every channel's
 * FIFO, ProcessFrames runs every full frame through a fixed chain of per-channel steps, and
 * GetOutputs reads the results. Registered MultichannelProcess objects are called at the start of
 * each block and again between the per-channel steps. They receive pointers to every main
 * channel's buffers, plus copies of the linked side-chain buffers. The member vectors are sized in
 * the constructor, so a steady block layout does not resize them.
 */
#include "toolkit/FftProcessObj16.h"

#include "toolkit/BufReserve.h"
#include "toolkit/DspUtils.h"
#include "toolkit/Fft.h"
#include "toolkit/FftBufOps.h"
#include "toolkit/ProcessObj.h"
#include "toolkit/ProcessObjChannel.h"

#include <algorithm>

using fftbuf::CopyInto;
using fftbuf::SetSize;

namespace {

// mains = one buffer of each main channel; copies = the buffers of the linked
// side-chain channels, one per main channel with a link.
template <typename T>
void Gather(const std::vector<std::unique_ptr<ProcessObjChannel>>& channels, int numMains,
            KIT_TypedBuf<T>* (ProcessObjChannel::*get)(), std::vector<KIT_TypedBuf<T>*>& mains,
            std::vector<KIT_TypedBuf<T>>& copies) {
    // mains holds one pointer per main channel. copies keeps the size the constructor gave it, so
    // linking never grows it; once it is full, further links are skipped.
    mains.clear();
    size_t linked = 0;
    for (int i = 0; i < numMains; ++i) {
        ProcessObjChannel& channel = *channels[i];
        mains.push_back((channel.*get)());
        ProcessObjChannel* side = channel.GetSideChain();
        if (side && linked < copies.size()) CopyInto(copies[linked++], *(side->*get)());
    }
}

} // namespace

FftProcessObj16::FftProcessObj16(const std::vector<ProcessObj*>& processObjs, int numInputs,
                                 int numScInputs, int bufferSize, int overlapping,
                                 double sampleRate, int freqRes) {
    // Only positive arguments replace the member values. No channel exists yet, so this call sets
    // the values the channels below are built with.
    Reset(bufferSize, overlapping, freqRes, sampleRate);
    mNumScInputs = std::max(numScInputs, 0);
    const int count = std::max(numInputs, 0) + mNumScInputs;
    mChannels.reserve(count);
    for (int i = 0; i < count; ++i) {
        ProcessObj* obj = i < static_cast<int>(processObjs.size()) ? processObjs[i] : nullptr;
        // Channel i gets processObjs[i]. Channels beyond the list's length get a null object, so
        // they are run without one.
        mChannels.push_back(std::make_unique<ProcessObjChannel>(obj, mBufferSize));
        mChannels.back()->Reset(mBufferSize, mOverlapping, mFreqRes, mSampleRate);
    }
    LinkSideChains();

    // The audio path's vectors reach their size here.
    mInputCopies.resize(std::max(numInputs, 0));
    mInputPtrs.reserve(count);
    mScCopies.resize(mNumScInputs);
    mMainSamples.reserve(count);
    mMainSpectra.reserve(count);
    // One side-chain copy per main channel, because every main channel is linked when there is any
    // side-chain input (see LinkSideChains). Without side-chain inputs the copies stay empty and
    // the hooks receive null.
    const int linked = mNumScInputs > 0 ? std::max(NumMains(), 0) : 0;
    mScSamples.resize(linked);
    mScSpectra.resize(linked);
}

FftProcessObj16::~FftProcessObj16() = default;

// A non-positive argument keeps the current value. For example, Reset(0, 4, 0, 48000) changes only
// the overlap and the rate, then resets every channel and process with the result.
void FftProcessObj16::Reset(int bufferSize, int overlapping, int freqRes, double sampleRate) {
    if (bufferSize > 0) mBufferSize = bufferSize;
    if (overlapping > 0) mOverlapping = overlapping;
    if (freqRes > 0) mFreqRes = freqRes;
    if (sampleRate > 0) mSampleRate = sampleRate;
    Reset();
}

void FftProcessObj16::Reset() {
    for (auto& channel : mChannels)
        channel->Reset(mBufferSize, mOverlapping, mFreqRes, mSampleRate);
    for (MultichannelProcess* p : mProcesses)
        p->Reset(mBufferSize, mOverlapping, mFreqRes, mSampleRate);
}

bool FftProcessObj16::Reserve(int maxInput, int maxOutput, int maxOutputHop) {
    // Each result is folded as call && ok, so a failed reservation does not skip the buffers after
    // it. The return value is false if any reservation failed.
    bool ok = true;
    for (Buffers* copies : {&mInputCopies, &mScCopies})
        for (KIT_TypedBuf<double>& copy : *copies)
            ok = kitbuf::ReserveCapacity(copy, maxInput) && ok;
    ok = kitbuf::ReserveCapacity(mDrain, maxOutput) && ok;
    for (auto& channel : mChannels) ok = channel->Reserve(maxInput, maxOutput, maxOutputHop) && ok;
    return ok;
}

// An out-of-range channel, such as -1, applies the setting to every channel, side-chain channels
// included.
template <typename F> void FftProcessObj16::ForChannels(int channel, F&& f) {
    if (channel < 0 || channel >= GetNumChannels()) {
        for (auto& c : mChannels) f(*c);
    } else {
        f(*mChannels[channel]);
    }
}

void FftProcessObj16::SetAnalysisWindow(int channel, int method) {
    ForChannels(channel, [&](ProcessObjChannel& c) { c.SetAnalysisMethod(method); });
}

void FftProcessObj16::SetSynthesisWindow(int channel, int method) {
    ForChannels(channel, [&](ProcessObjChannel& c) { c.SetSynthesisMethod(method); });
}

void FftProcessObj16::SetKeepSynthesisEnergy(int channel, bool keep) {
    ForChannels(channel, [&](ProcessObjChannel& c) { c.SetKeepEnergy(keep); });
}

void FftProcessObj16::SetSkipFft(int channel, bool skip) {
    ForChannels(channel, [&](ProcessObjChannel& c) { c.SetSkipFft(skip); });
}

void FftProcessObj16::SetSkipIfft(int channel, bool skip) {
    ForChannels(channel, [&](ProcessObjChannel& c) { c.SetSkipIfft(skip); });
}

// With no inputs, the channels are fed silence sized like each output buffer, so frames keep
// advancing. If outputs is null as well, nothing is fed and zero samples are read.
bool FftProcessObj16::Process(const Buffers& inputs, const Buffers& scInputs, Buffers* outputs) {
    const Buffers* in = &inputs;
    if (inputs.empty()) {
        const size_t count = outputs ? outputs->size() : 0;
        if (mZeroInputs.size() != count) mZeroInputs.resize(count);
        for (size_t i = 0; i < count; ++i) {
            SetSize(mZeroInputs[i], (*outputs)[i].GetSize());
            DspUtils::FillZero(mZeroInputs[i]);
        }
        in = &mZeroInputs;
    }
    AddSamples(*in, scInputs);
    ProcessFrames();
    // The block length is taken from the first input. For example, 2 inputs of 256 samples make
    // every channel hand back 256 samples.
    const int n = in->empty() ? 0 : (*in)[0].GetSize();
    if (!outputs) {
        // Nobody reads the output: drain it so the FIFOs stay bounded.
        GetOutputs(nullptr, n);
        return true;
    }
    if (GetOutputs(outputs, n)) return true;
    // When a main channel could not deliver for an unskipped frame, every output is zeroed and
    // false is returned.
    for (KIT_TypedBuf<double>& out : *outputs) DspUtils::FillZero(out);
    return false;
}

void FftProcessObj16::AddSamples(const Buffers& inputs, const Buffers& scInputs) {
    const int count = static_cast<int>(inputs.size());
    // Resizes only when the input count differs from the last call. A steady layout therefore
    // reuses the copies and their blocks.
    if (static_cast<int>(mInputCopies.size()) != count) mInputCopies.resize(count);
    mInputPtrs.clear();
    for (int i = 0; i < count; ++i) {
        CopyInto(mInputCopies[i], inputs[i]);
        mInputPtrs.push_back(&mInputCopies[i]);
    }
    const int scCount = static_cast<int>(scInputs.size());
    if (static_cast<int>(mScCopies.size()) != scCount) mScCopies.resize(scCount);
    for (int i = 0; i < scCount; ++i) CopyInto(mScCopies[i], scInputs[i]);

    const MultichannelProcess::SampleCopies* sc = scCount > 0 ? &mScCopies : nullptr;
    // Multichannel processes see the block before the per-channel objects do, and both run before
    // any channel takes the samples. The channels then receive the copies as they stand after
    // these calls.
    for (MultichannelProcess* p : mProcesses) p->ProcessInputBlock(mInputPtrs, sc);

    const int used = std::min(count, GetNumChannels());
    for (int i = 0; i < used; ++i) {
        if (ProcessObj* obj = mChannels[i]->GetProcessObj())
            obj->ProcessInputBlock(&mInputCopies[i], i < scCount ? &mScCopies[i] : nullptr);
    }
    for (int i = 0; i < used; ++i) mChannels[i]->AddSamples(mInputCopies[i]);
    // Side-chain channel i is fed from scInputs[i] itself, not from the copy handed to the
    // processes. Side-chain inputs beyond mNumScInputs are dropped.
    for (int i = 0; i < std::min(scCount, mNumScInputs); ++i) {
        const int channel = GetNumChannels() - mNumScInputs + i;
        if (channel >= 0) mChannels[channel]->AddSamples(scInputs[i]);
    }
}

// Buffer i goes to channel firstChannel + i. Buffers that fall outside the channel range are
// skipped.
void FftProcessObj16::AddSamples(int firstChannel, const Buffers& buffers) {
    for (int i = 0; i < static_cast<int>(buffers.size()); ++i) {
        const int channel = firstChannel + i;
        if (channel >= 0 && channel < GetNumChannels()) mChannels[channel]->AddSamples(buffers[i]);
    }
}

void FftProcessObj16::ProcessFrames() {
    if (mChannels.empty()) return;
    const KIT_TypedBuf<double>& lead = *mChannels[0]->GetInputFifo();
    // Each frame consumes at least one sample of channel 0 (hop >= 1).
    while (lead.GetSize() >= mBufferSize) {
        auto stage = [this](void (ProcessObjChannel::*step)()) {
            // Channels run from last to first, so the side-chain channels at the end finish each
            // step before the main channels do. Every channel completes a step before the next
            // hook sees them all.
            for (int c = GetNumChannels() - 1; c >= 0; --c) (mChannels[c].get()->*step)();
        };
        stage(&ProcessObjChannel::ExtractFrame);
        MultichannelProcessFrame();
        stage(&ProcessObjChannel::WindowFrame);
        MultichannelProcessWindowedFrame();
        stage(&ProcessObjChannel::ForwardFft);
        MultichannelProcessSpectrum();
        stage(&ProcessObjChannel::SpectrumStage);
        MultichannelProcessSpectrumPost();
        stage(&ProcessObjChannel::InverseFft);
        MultichannelProcessIfftResult();
        stage(&ProcessObjChannel::WindowResult);
        MultichannelProcessWindowedResult();
        // OverlapAdd and AdvanceHop run with no hook between them. The loop re-checks channel 0's
        // FIFO after each hop.
        stage(&ProcessObjChannel::OverlapAdd);
        stage(&ProcessObjChannel::AdvanceHop);
    }
}

bool FftProcessObj16::GetOutputs(Buffers* outputs, int n) {
    // Without main channels nothing is read and the answer is true.
    const int mains = NumMains();
    // Only main channels are ever read into outputs. For example, with 2 main channels, 1
    // side-chain channel and 1 output buffer, channel 0 is read while channels 1 and 2 are drained
    // into mDrain.
    const int read = outputs ? std::min(mains, static_cast<int>(outputs->size())) : 0;
    bool ok = true;
    for (int i = 0; i < GetNumChannels(); ++i) {
        ProcessObjChannel& channel = *mChannels[i];
        if (i < read) {
            const bool delivered = channel.GetOutputSamples(&(*outputs)[i], n);
            // A channel whose current frame is skipped does not turn the result false, even if it
            // delivered nothing.
            ok = ok && (channel.IsFrameSkipped() || delivered);
        } else {
            // Nobody reads this channel (a side-chain channel never is read).
            // Side-chain channels run the same frames as the main channels,
            // so taking n per block bounds them as it bounds a main channel.
            channel.GetOutputSamples(&mDrain, n);
        }
    }
    return ok;
}

void FftProcessObj16::CallSampleHook(KIT_TypedBuf<double>* (ProcessObjChannel::*get)(),
                                     SampleHook hook) {
    if (mProcesses.empty()) return;
    Gather(mChannels, NumMains(), get, mMainSamples, mScSamples);
    // Returns early without gathering when no process is registered. The side-chain argument is
    // null when no copies exist.
    const auto* sc = mScSamples.empty() ? nullptr : &mScSamples;
    for (MultichannelProcess* p : mProcesses) (p->*hook)(mMainSamples, sc);
}

void FftProcessObj16::CallSpectrumHook(SpectrumHook hook) {
    if (mProcesses.empty()) return;
    Gather(mChannels, NumMains(), &ProcessObjChannel::GetSpectrum, mMainSpectra, mScSpectra);
    const auto* sc = mScSpectra.empty() ? nullptr : &mScSpectra;
    for (MultichannelProcess* p : mProcesses) (p->*hook)(mMainSpectra, sc);
}

void FftProcessObj16::MultichannelProcessFrame() {
    CallSampleHook(&ProcessObjChannel::GetInputFifo, &MultichannelProcess::ProcessFrame);
}

void FftProcessObj16::MultichannelProcessWindowedFrame() {
    CallSampleHook(&ProcessObjChannel::GetInputFifo, &MultichannelProcess::ProcessWindowedFrame);
}

void FftProcessObj16::MultichannelProcessSpectrum() {
    CallSpectrumHook(&MultichannelProcess::ProcessSpectrum);
}

void FftProcessObj16::MultichannelProcessSpectrumPost() {
    CallSpectrumHook(&MultichannelProcess::ProcessSpectrumPost);
}

void FftProcessObj16::MultichannelProcessWindowedResult() {
    CallSampleHook(&ProcessObjChannel::GetResult, &MultichannelProcess::ProcessWindowedResult);
}

void FftProcessObj16::MultichannelProcessIfftResult() {
    CallSampleHook(&ProcessObjChannel::GetResult, &MultichannelProcess::ProcessIfftResult);
}

void FftProcessObj16::LinkSideChains() {
    const int mains = NumMains();
    if (mNumScInputs == 0 || mains < 1) return;
    for (int i = 0; i < mains; ++i) {
        // Main i links to side-chain channel mains + i. Mains beyond the side-chain count share
        // the first one; for example, with 3 mains and 2 side-chains, channels 0, 1 and 2 link to
        // 3, 4 and 3.
        const int side = mains + (i < mNumScInputs ? i : 0);
        mChannels[i]->SetSideChain(mChannels[side].get());
    }
}

// A null process is ignored. The process is not reset here; the next Reset call resets it with the
// others.
void FftProcessObj16::AddMultichannelProcess(MultichannelProcess* process) {
    if (process) mProcesses.push_back(process);
}

void FftProcessObj16::SetLatency(int n) {
    for (auto& channel : mChannels) channel->SetLatency(n);
}

// Without channels this returns the buffer size. Otherwise it returns channel 0's latency for this
// block size.
int FftProcessObj16::GetLatency(int blockSize) const {
    return mChannels.empty() ? mBufferSize : mChannels[0]->GetLatency(blockSize);
}

const ProcessObjChannel* FftProcessObj16::GetChannel(int i) const {
    return i >= 0 && i < GetNumChannels() ? mChannels[i].get() : nullptr;
}

// Builds the FFT tables, so calling it before audio runs keeps their allocation off the audio
// thread.
void FftProcessObj16::Init() {
    FftInit();
}
