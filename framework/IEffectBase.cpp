/*
 * Builds and tears down the plug-in core and supplies its default virtual operations, identity
 * queries, channel bookkeeping and bus labels. The constructor allocates parameters, presets and
 * the configurations parsed from the I/O string, plus one InChannel or OutChannel per entry of the
 * pointer arrays mInData and mOutData, each channel's mSlot pointing at its own entry. On each
 * block the adapter calls AttachInputBuffers and AttachOutputBuffers, which reset every slot to
 * the channel's scratch buffer. It then calls ProcessBuffers or PassThroughBuffers, which work
 * through those slots and copy each connected output into the host's float buffer. Until
 * SetBlockSize has run, ClampFrames limits every block to zero frames; FreeOwned is the one
 * teardown path, shared by the destructor and a failing constructor.
 */
#include "framework/IEffectBase.h"

#include "framework/IGraphics.h"
#include "framework/IMidiMsg.h"
#include "framework/NChanDelayLine.h"
#include "framework/Trace.h"
#include "toolkit/CurrentTimeMs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// Copies at most kNameSize - 1 bytes and always terminates, so a longer name is cut and a null
// source is taken as no characters.
void CopyName(char* dst, const char* src) {
    FW_TRACE();
    std::strncpy(dst, src ? src : "", IEffectBase::kNameSize - 1);
    dst[IEffectBase::kNameSize - 1] = '\0';
}

} // namespace

IEffectBase::IEffectBase(int nParams, const char* channelIOStr, int nPresets,
                         const char* effectName, const char* productName, const char* mfrName,
                         int32_t version, int32_t uniqueID, int32_t mfrID, int latency,
                         bool plugDoesMidi, bool plugDoesChunks, bool plugIsInstrument, int plugAPI)
    : mUniqueID(uniqueID), mMfrID(mfrID), mVersion(version), mAPI(plugAPI),
      mStateChunks(plugDoesChunks), mIsInstrument(plugIsInstrument), mDoesMidi(plugDoesMidi),
      mLatency(latency), mLastTimeStampMs(GetCurrentTimeMs()) {
    FW_TRACE();
    try {
        // An exception midway is caught below, and the objects already in the lists are deleted
        // there by FreeOwned.
        for (int i = 0; i < nParams; ++i) mParams.AddOrThrow(new IParam());
        for (int i = 0; i < nPresets; ++i) mPresets.AddOrThrow(new IPreset());

        CopyName(mEffectName, effectName);
        CopyName(mProductName, productName);
        CopyName(mMfrName, mfrName);

        int maxIn = 0, maxOut = 0, maxSideChain = 0;
        // The largest counts over all configurations size the channel arrays; e.g. "1-1-0 2-2-1"
        // gives maxIn 3 (two inputs plus one side-chain), maxOut 2 and maxSideChain 1, while a
        // null string leaves the plug-in with no channels.
        if (channelIOStr) ParseChannelIO(channelIOStr, &maxIn, &maxOut, &maxSideChain);

        // The channel counts are these buffers' sizes: short ones would make
        // a plug-in of fewer channels than it was declared with.
        mInData.Set(nullptr, maxIn); // zeroed
        mOutData.Set(nullptr, maxOut);
        // A size below the request means the allocation failed; throwing sends control to the
        // catch, which frees what was built.
        if (mInData.GetSize() != maxIn || mOutData.GetSize() != maxOut) throw std::bad_alloc();
        mSideChainChannels = maxSideChain;

        for (int i = 0; i < mInData.GetSize(); ++i) {
            InChannel* channel = new InChannel();
            // mSlot addresses entry i of mInData, whose size the constructor sets once; attaches
            // and SetBlockSize later write the channel's buffer pointer through it.
            channel->mSlot = &mInData[i];
            mInChannels.AddOrThrow(channel);
        }
        for (int i = 0; i < mOutData.GetSize(); ++i) {
            OutChannel* channel = new OutChannel();
            channel->mSlot = &mOutData[i];
            mOutChannels.AddOrThrow(channel);
        }
    } catch (...) {
        // The destructor does not run for a constructor that throws.
        FreeOwned();
        throw;
    }
}

IEffectBase::~IEffectBase() {
    FW_TRACE();
    FreeOwned();
}

void IEffectBase::FreeOwned() {
    FW_TRACE();
    // Each owned pointer is nulled after its delete, so a repeated call deletes nothing twice.
    delete mGraphics;
    mGraphics = nullptr;
    mParams.Empty(true);
    mPresets.Empty(true);
    mInChannels.Empty(true);
    mOutChannels.Empty(true);
    mChannelIO.Empty(true);
    mInBusLabels.Empty(true);
    mOutBusLabels.Empty(true);
    delete mDelay;
    mDelay = nullptr;
    // False drops the group names without deleting them, since the list does not own them.
    mParamGroups.Empty(false);
}

void IEffectBase::ParseChannelIO(const char* channelIOStr, int* maxIn, int* maxOut,
                                 int* maxSideChain) {
    FW_TRACE();
    const char* pos = channelIOStr;
    while (pos) {
        int in = 0, out = 0, sideChain = 0;
        // Fields sscanf cannot read stay 0, so "2-2" reads as two in, two out, no side-chain; the
        // stored mIn adds the side-chain inputs to the main ones.
        std::sscanf(pos, "%d-%d-%d", &in, &out, &sideChain);
        ChannelIO* io = mChannelIO.AddOrThrow(new ChannelIO{in + sideChain, out, sideChain});
        *maxIn = std::max(*maxIn, io->mIn);
        *maxOut = std::max(*maxOut, io->mOut);
        *maxSideChain = std::max(*maxSideChain, sideChain);
        // Moves past the next blank; with none left pos becomes null and the loop ends, so each
        // blank starts another configuration.
        pos = std::strchr(pos, ' ');
        if (pos) ++pos;
    }
}

// ---- Default virtual operations ----

void IEffectBase::Reset() {
    FW_TRACE();
    KIT_Mutex::ScopedLock lock(&mMutex);
}

void IEffectBase::OnParamChange(int idx) {
    FW_TRACE();
    KIT_Mutex::ScopedLock lock(&mMutex);
}

void IEffectBase::ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames) {
    FW_TRACE();
    // A null output array or a non-positive frame count leaves every buffer untouched.
    if (!outputs || nFrames <= 0) return;
    const size_t bytes = sizeof(double) * static_cast<size_t>(nFrames);
    // Without an input array every output is zeroed.
    const int nIn = inputs ? NInChannels() : 0;
    for (int i = 0; i < NOutChannels(); ++i) {
        if (!outputs[i]) continue;
        if (i < nIn && inputs[i]) {
            // Identical pointers mean in-place processing and need no copy; memmove also copes
            // with buffers that overlap.
            if (inputs[i] != outputs[i]) std::memmove(outputs[i], inputs[i], bytes);
        } else {
            std::memset(outputs[i], 0, bytes);
        }
    }
}

void IEffectBase::OnActivate(bool active) {
    FW_TRACE();
    KIT_Mutex::ScopedLock lock(&mMutex);
}

void IEffectBase::ProcessMidiMsg(IMidiMsg* msg) {
    FW_TRACE();
    // The default forwards each incoming message unchanged to the host.
    SendMidiMsg(msg);
}

bool IEffectBase::SendMidiMsgs(IMidiMsg* msgs, int count) {
    FW_TRACE();
    bool allSent = true;
    // SendMidiMsg is evaluated first, so one failure does not skip the later messages; e.g.
    // results true, false, true send all three and return false.
    for (int i = 0; msgs && i < count; ++i) allSent = SendMidiMsg(&msgs[i]) && allSent;
    return allSent;
}

bool IEffectBase::MidiNoteName(int noteNumber, char* name, int nameSize) {
    FW_TRACE();
    // The buffer is terminated only when it has room; false tells the caller there is no name.
    if (name && nameSize > 0) name[0] = '\0';
    return false;
}

void IEffectBase::SetParameterFromGUI(int idx, double normalizedValue) {
    FW_TRACE();
    KIT_Mutex::ScopedLock lock(&mMutex);
    IParam* param = GetParam(idx);
    // A drag or a host's automation can overshoot the range (a shaped
    // parameter takes a fractional power of it: NaN below 0); NaN is no value.
    if (!param || std::isnan(normalizedValue)) return;
    // E.g. 1.2 becomes 1.0 and -0.1 becomes 0.0 before either the parameter or the host sees the
    // value.
    normalizedValue = std::max(0.0, std::min(normalizedValue, 1.0));
    param->SetNormalized(normalizedValue);
    // The parameter holds the new value before the host is told and before OnParamChange reads it.
    InformHostOfParamChange(idx, normalizedValue);
    OnParamChange(idx);
}

void IEffectBase::AttachGraphics(IGraphics* graphics) {
    FW_TRACE();
    if (!graphics) return;
    KIT_Mutex::ScopedLock lock(&mMutex);
    // A context already bound to a plug-in keeps that binding.
    if (!graphics->GetPlug()) graphics->SetPlug(this);
    for (int i = 0; i < NParams(); ++i)
        graphics->SetParameterFromPlug(i, GetParam(i)->Value(), false);
    // Applied here, before any window can show the context: the first value a
    // control applies becomes its default, and a host that restores a session
    // before the editor's first pass would otherwise overwrite these hand-overs
    // and make the restored values the defaults.
    graphics->TakePendingValues();
    graphics->PrepDraw();
    // Re-attaching the context already held must not delete the object being stored.
    if (mGraphics != graphics) delete mGraphics; // owned: a replaced one goes
    mGraphics = graphics;
}

void IEffectBase::SetDelayLine(NChanDelayLine* delay) {
    FW_TRACE();
    if (mDelay != delay) delete mDelay;
    mDelay = delay;
}

bool IEffectBase::ElapsedSinceTimeStamp(uint64_t ms) {
    FW_TRACE();
    const uint64_t now = GetCurrentTimeMs();
    // E.g. stamp 1000, now 1250 and ms 250 give 250, not more than 250, so the result is false;
    // only strictly more than ms renews the stamp.
    if (now - mLastTimeStampMs <= ms) return false;
    mLastTimeStampMs = now;
    return true;
}

void IEffectBase::SetLatency(int samples) {
    FW_TRACE();
    mLatency = samples;
    // Keeps any delay line's length in step with the reported latency.
    if (mDelay) mDelay->SetDelay(samples);
}

void IEffectBase::RedrawParamControls() {
    FW_TRACE();
    KIT_Mutex::ScopedLock lock(&mMutex);
    if (!mGraphics) return;
    for (int i = 0; i < NParams(); ++i)
        mGraphics->SetParameterFromPlug(i, GetParam(i)->Value(), false);
}

void IEffectBase::ResizeGUI(int w, int h) {
    FW_TRACE();
    // An unchanged size skips PrepareGUIResize and the resize entirely.
    if (!mGraphics || (mGraphics->Width() == w && mGraphics->Height() == h)) return;
    PrepareGUIResize();
    mGraphics->Resize(w, h);
}

void IEffectBase::SetBlockSize(int blockSize) {
    FW_TRACE();
    // A negative size counts as 0, which leaves every scratch buffer's data null.
    if (blockSize < 0) blockSize = 0;
    if (blockSize == mBlockSize) return;
    // reached falls to the smallest size any buffer actually got; e.g. asking for 512 when one
    // buffer got 0 makes the block size 0, so ClampFrames never lets a block run past any buffer.
    int reached = blockSize;
    for (int i = 0; i < NInChannels(); ++i) {
        KIT_TypedBuf<double>& scratch = mInChannels.Get(i)->mScratch;
        scratch.Set(nullptr, blockSize);
        reached = std::min(reached, scratch.GetSize());
    }
    for (int i = 0; i < NOutChannels(); ++i) {
        KIT_TypedBuf<double>& scratch = mOutChannels.Get(i)->mScratch;
        scratch.Set(nullptr, blockSize);
        reached = std::min(reached, scratch.GetSize());
    }
    // The scratch blocks moved: no slot may keep pointing at a freed one.
    ResetSlots();
    // A failed resize leaves the block size that every buffer can hold.
    mBlockSize = reached;
}

// ---- Identity ----

void IEffectBase::SetHost(const char* hostName, int32_t version) {
    FW_TRACE();
    mHost = LookUpHost(hostName);
    mHostVersion = version;
}

int32_t IEffectBase::GetEffectVersion(bool decimal) const {
    FW_TRACE();
    if (!decimal) return mVersion;
    // E.g. 0x00010203 splits into 1, 2 and 3, giving 10203 in decimal form.
    const int32_t major = (mVersion >> 16) & 0xFFFF;
    const int32_t minor = (mVersion >> 8) & 0xFF;
    const int32_t patch = mVersion & 0xFF;
    return major * 10000 + minor * 100 + patch;
}

void IEffectBase::GetEffectVersionStr(char* out, int outSize) const {
    FW_TRACE();
    if (!out || outSize < 1) return;
    // snprintf cuts the text to outSize - 1 characters and terminates it.
    std::snprintf(out, static_cast<size_t>(outSize), "v%d.%d.%d", (mVersion >> 16) & 0xFFFF,
                  (mVersion >> 8) & 0xFF, mVersion & 0xFF);
}

bool IEffectBase::LegalIO(int nIn, int nOut) const {
    FW_TRACE();
    for (int i = 0; i < mChannelIO.GetSize(); ++i) {
        const ChannelIO* io = mChannelIO.Get(i);
        // E.g. with "1-1-0 2-2-1", LegalIO(3, -1) matches the second configuration, whose mIn
        // counts its side-chain input, while LegalIO(2, 2) matches none.
        if ((nIn < 0 || nIn == io->mIn) && (nOut < 0 || nOut == io->mOut)) return true;
    }
    return false;
}

void IEffectBase::OnParamReset() {
    FW_TRACE();
    for (int i = 0; i < NParams(); ++i) OnParamChange(i);
}

// ---- Channels and buffers ----

bool IEffectBase::IsInputChannelConnected(int i) const {
    FW_TRACE();
    const InChannel* channel = mInChannels.Get(i);
    // A side-chain that DetectDuplicatedSideChain found repeating the main input reports as not
    // connected, though its buffers are still filled.
    return channel && channel->mConnected && !channel->mDuplicatedSideChain;
}

bool IEffectBase::IsOutputChannelConnected(int i) const {
    FW_TRACE();
    const OutChannel* channel = mOutChannels.Get(i);
    return channel && channel->mConnected;
}

namespace {

// Points every channel's slot at its scratch buffer.
template <typename Channel> void ResetChannelSlots(const KIT_PtrList<Channel>& channels) {
    FW_TRACE();
    for (int i = 0; i < channels.GetSize(); ++i) {
        Channel* channel = channels.Get(i);
        *channel->mSlot = channel->mScratch.Get();
    }
}

// Channels first .. first + count - 1 that exist; a disconnected channel's
// slot points back at its scratch buffer.
template <typename Channel>
void SetChannelConnections(const KIT_PtrList<Channel>& channels, int first, int count,
                           bool connected) {
    FW_TRACE();
    // A negative first changes nothing; a range past the last channel stops there.
    if (first < 0) return;
    // A count of 0 or less fails the first test, so no channel changes.
    for (int i = first; i - first < count && i < channels.GetSize(); ++i) {
        Channel* channel = channels.Get(i);
        channel->mConnected = connected;
        if (!connected) *channel->mSlot = channel->mScratch.Get();
    }
}

} // namespace

void IEffectBase::ResetSlots() {
    FW_TRACE();
    ResetChannelSlots(mInChannels);
    ResetChannelSlots(mOutChannels);
}

int IEffectBase::ClampFrames(int nFrames) const {
    FW_TRACE();
    // Block size 0 makes every block 0 frames.
    return std::clamp(nFrames, 0, mBlockSize);
}

void IEffectBase::SetInputChannelConnections(int first, int count, bool connected) {
    FW_TRACE();
    SetChannelConnections(mInChannels, first, count, connected);
}

void IEffectBase::SetOutputChannelConnections(int first, int count, bool connected) {
    FW_TRACE();
    SetChannelConnections(mOutChannels, first, count, connected);
    if (connected || first < 0) return;
    // The host may free a disconnected channel's buffer: forget it.
    for (int i = first; i - first < count && i < NOutChannels(); ++i)
        mOutChannels.Get(i)->mHostOutput = nullptr;
}

void IEffectBase::AttachInputBuffers(int first, int count, float** hostInputs, int nFrames) {
    FW_TRACE();
    // The processing may have changed pointer entries in the previous block.
    ResetSlots();
    if (first < 0 || !hostInputs) return;
    nFrames = ClampFrames(nFrames);
    for (int i = first; i - first < count && i < NInChannels(); ++i) {
        InChannel* channel = mInChannels.Get(i);
        if (!channel->mConnected) continue;
        // hostInputs advances only for connected channels, so the host array is packed: with
        // channels 0 and 2 connected and 1 not, its entries 0 and 1 feed channels 0 and 2.
        const float* src = *hostInputs++;
        double* dst = channel->mScratch.Get();
        if (!dst) continue; // block size 0
        if (src)
            for (int s = 0; s < nFrames; ++s) dst[s] = src[s];
        else
            std::memset(dst, 0, sizeof(double) * static_cast<size_t>(nFrames));
    }
}

void IEffectBase::AttachOutputBuffers(int first, int count, float** hostOutputs) {
    FW_TRACE();
    // Resetting first leaves no slot at a pointer the previous block's processing set.
    ResetSlots();
    if (first < 0 || !hostOutputs) return;
    for (int i = first; i - first < count && i < NOutChannels(); ++i) {
        OutChannel* channel = mOutChannels.Get(i);
        // As with inputs, host pointers are consumed only by connected channels, in order.
        if (channel->mConnected) channel->mHostOutput = *hostOutputs++;
    }
}

void IEffectBase::WriteHostOutput(OutChannel& channel, int nFrames) {
    FW_TRACE();
    float* dst = channel.mHostOutput;
    // A host buffer holds for one block only: a later block that does not
    // attach this channel again must not write into a buffer the host has
    // since reused or freed.
    channel.mHostOutput = nullptr;
    // The processing may have re-pointed or cleared the slot; the scratch
    // buffer stands in for a cleared one.
    const double* src = *channel.mSlot ? *channel.mSlot : channel.mScratch.Get();
    if (!dst || !src) return;
    // nFrames has already been clamped by the caller, so the scratch buffer holds that many
    // samples.
    for (int s = 0; s < nFrames; ++s) dst[s] = static_cast<float>(src[s]);
}

void IEffectBase::ProcessBuffers(int nFrames) {
    FW_TRACE();
    nFrames = ClampFrames(nFrames);
    // The arrays hold the slot entries, so the processing reads the scratch buffers the attach
    // calls filled.
    ProcessDoubleReplacing(mInData.Get(), mOutData.Get(), nFrames);
    for (int i = 0; i < NOutChannels(); ++i) {
        OutChannel* channel = mOutChannels.Get(i);
        // Only connected outputs are written; a disconnected one had its host buffer forgotten
        // when it was disconnected.
        if (channel->mConnected) WriteHostOutput(*channel, nFrames);
    }
}

void IEffectBase::PassThroughBuffers(int nFrames) {
    FW_TRACE();
    nFrames = ClampFrames(nFrames);
    const size_t bytes = sizeof(double) * static_cast<size_t>(nFrames);
    // Input 0 is the fallback source; it is null when the plug-in has no inputs, which gives
    // silence.
    const InChannel* first = mInChannels.Get(0);
    for (int i = 0; i < NOutChannels(); ++i) {
        OutChannel* out = mOutChannels.Get(i);
        if (!out->mConnected) continue;
        double* dst = out->mScratch.Get(); // null only at block size 0
        const InChannel* in = mInChannels.Get(i);
        // E.g. with one input and two outputs, output 1 has no input 1 and takes input 0.
        if (!in || !in->mConnected) in = first;
        const double* src = in && in->mConnected ? in->mScratch.Get() : nullptr;
        if (dst && src)
            std::memcpy(dst, src, bytes);
        else if (dst)
            std::memset(dst, 0, bytes);
        *out->mSlot = dst;
        WriteHostOutput(*out, nFrames);
    }
}

// ---- Bus labels ----

void IEffectBase::SetChannelLabels() {
    FW_TRACE();
    // The main bus exists when inputs outnumber side-chain inputs; e.g. three inputs with one
    // side-chain label both input buses.
    if (NInChannels() - NSideChainChannels() > 0) SetInputBusLabel(0, "main input");
    if (NSideChainChannels() > 0) SetInputBusLabel(1, "sc input");
    if (NOutChannels() > 0) SetOutputBusLabel(0, "output");
}

namespace {

void ReplaceLabel(KIT_PtrList<KIT_String>& labels, int bus, const char* text) {
    FW_TRACE();
    labels.Delete(bus, true);
    KIT_String* label = new KIT_String(text);
    // If Insert refuses the position, the new label is deleted here because the list did not take
    // it.
    if (!labels.Insert(bus, label)) delete label;
}

} // namespace

void IEffectBase::SetInputBusLabel(int bus, const char* label) {
    FW_TRACE();
    // Only the main and side-chain buses take input labels.
    if (bus != 0 && bus != 1) return;
    ReplaceLabel(mInBusLabels, bus, label);
}

void IEffectBase::SetOutputBusLabel(int bus, const char* label) {
    FW_TRACE();
    if (bus < 0) return;
    ReplaceLabel(mOutBusLabels, bus, label);
}

// ---- Transport ----

void IEffectBase::UpdateTransportState() {
    FW_TRACE();
    // timeInfo starts with ITimeInfo's defaults; GetTime overwrites what the host reports.
    ITimeInfo timeInfo;
    GetTime(&timeInfo);
    // Reset runs only on the stopped-to-running edge: a transport running across many blocks
    // resets once, and stopping resets nothing.
    if (timeInfo.mTransportIsRunning && !mTransportWasRunning) Reset();
    mTransportWasRunning = timeInfo.mTransportIsRunning;
}

void IEffectBase::DetectDuplicatedSideChain(int nFrames) {
    FW_TRACE();
    if (GetHost() != kHostLogic) return;
    nFrames = ClampFrames(nFrames);
    const size_t bytes = sizeof(double) * static_cast<size_t>(nFrames);
    const int numMain = NInChannels() - NSideChainChannels();
    double** in = mInData.Get();
    for (int k = 0; k < 2; ++k) {
        const int sc = numMain + k;
        // Pairs main channel k with side-chain channel numMain + k for at most two pairs; e.g. two
        // main and two side-chain inputs compare 0 with 2 and 1 with 3, while two main and one
        // side-chain stop after 0 with 2.
        if (numMain < k + 1 || NSideChainChannels() < k + 1) break;
        if (!in[k] || !in[sc]) continue;
        // A bytewise match over the clamped block marks the side-chain as duplicated, and a later
        // block that differs clears the mark; a 0-frame block compares equal.
        mInChannels.Get(sc)->mDuplicatedSideChain = std::memcmp(in[k], in[sc], bytes) == 0;
    }
}
