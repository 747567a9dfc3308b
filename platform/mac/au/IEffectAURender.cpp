// IEffectAU: the render road (pulling the inputs, the host's output
// buffers, processing once per time stamp) and render notifications.
#include "platform/mac/au/IEffectAU.h"
#include "platform/mac/au/IEffectAUEntryLock.h"

#include "framework/Trace.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// The buffer list of one input bus, on the stack.
struct BusBufferList {
    UInt32 mNumberBuffers;
    AudioBuffer mBuffers[IEffectAU::kMaxBusChannels];
};
static_assert(offsetof(BusBufferList, mBuffers) == offsetof(AudioBufferList, mBuffers),
              "laid out as an AudioBufferList");

AudioBufferList* AsList(BusBufferList* list) {
    return reinterpret_cast<AudioBufferList*>(list);
}

// Does every host buffer that the render writes in place (the first
// nChannels, those with data) hold nFrames floats?
bool HostBuffersHold(const AudioBufferList& list, int nChannels, UInt32 nFrames) {
    const UInt32 n = std::min<UInt32>(list.mNumberBuffers, static_cast<UInt32>(nChannels));
    for (UInt32 c = 0; c < n; ++c) {
        const AudioBuffer& buffer = list.mBuffers[c];
        if (buffer.mData && buffer.mDataByteSize / sizeof(float) < nFrames) return false;
    }
    return true;
}

} // namespace

OSStatus IEffectAU::RenderProc(void* plug, AudioUnitRenderActionFlags* flags,
                               const AudioTimeStamp* timeStamp, UInt32 outputBusIdx, UInt32 nFrames,
                               AudioBufferList* bufferList) {
    FW_TRACE();
    IEffectAU* self = static_cast<IEffectAU*>(plug);
    if (!self) return kAudioUnitErr_InvalidPropertyValue;
    // Without a render notification registered, the render runs under this
    // one lock; with one, the notifications run unlocked around a second.
    // Those registered now are the render's: each that is still registered
    // at its turn hears PreRender once and, when the render succeeds,
    // PostRender once; one registered meanwhile waits for the next render.
    uint64_t end;
    {
        EntryLock lock(self);
        if (!self->CanRender(timeStamp, outputBusIdx, nFrames, bufferList))
            return kAudioUnitErr_InvalidPropertyValue;
        if (self->mRenderNotify.GetSize() == 0)
            return self->RenderBus(timeStamp, outputBusIdx, nFrames, bufferList);
        end = self->mNextSerial;
    }
    self->SendRenderNotify(kAudioUnitRenderAction_PreRender, end, timeStamp, outputBusIdx, nFrames,
                           bufferList);
    {
        EntryLock lock(self);
        // The unit may have changed while the notifications ran unlocked.
        if (!self->CanRender(timeStamp, outputBusIdx, nFrames, bufferList))
            return kAudioUnitErr_InvalidPropertyValue;
        const OSStatus status = self->RenderBus(timeStamp, outputBusIdx, nFrames, bufferList);
        if (status != noErr) return status;
    }
    self->SendRenderNotify(kAudioUnitRenderAction_PostRender, end, timeStamp, outputBusIdx, nFrames,
                           bufferList);
    return noErr;
}

bool IEffectAU::CanRender(const AudioTimeStamp* timeStamp, UInt32 outputBusIdx, UInt32 nFrames,
                          const AudioBufferList* bufferList) const {
    const int maxFrames = std::min(GetBlockSize(), mScratchFrames);
    if (!timeStamp || !(timeStamp->mFlags & kAudioTimeStampSampleTimeValid) || !bufferList ||
        outputBusIdx >= static_cast<UInt32>(NOutBuses()) ||
        nFrames > static_cast<UInt32>(maxFrames) || mPulling ||
        !HostBuffersHold(*bufferList, mOutBuses.Get(static_cast<int>(outputBusIdx))->mNPlugChannels,
                         nFrames))
        return false;
    for (int i = 0; i < NInBuses(); ++i) {
        const BusChannels* bus = mInBuses.Get(i);
        if (bus->mConnected && bus->mNHostChannels > kMaxBusChannels) return false;
    }
    return true;
}

OSStatus IEffectAU::RenderBus(const AudioTimeStamp* timeStamp, UInt32 outputBusIdx, UInt32 nFrames,
                              AudioBufferList* bufferList) {
    // A second output bus of the same time stamp reuses the inputs pulled.
    if (timeStamp->mSampleTime != mLastRenderSampleTime) {
        const OSStatus status = PullInputs(timeStamp, nFrames);
        if (status != noErr) return status;
        mLastRenderSampleTime = timeStamp->mSampleTime;
    }
    const int busIdx = static_cast<int>(outputBusIdx);
    AttachOutputBus(busIdx, nFrames, bufferList);

    // The processing runs once, with the last connected output bus.
    const int nBuses = NOutBuses();
    int lastConnected = nBuses - 1;
    for (int i = 0; i < nBuses; ++i) {
        if (!mOutBuses.Get(i)->mConnected) {
            lastConnected = i - 1;
            break;
        }
    }
    if (busIdx == lastConnected) {
        if (busIdx + 1 < nBuses) {
            const int first = mOutBuses.Get(busIdx + 1)->mPlugChannelStartIdx;
            SetOutputChannelConnections(first, NOutChannels() - first, false);
        }
        if (IsBypassed())
            PassThroughBuffers(static_cast<int>(nFrames));
        else
            ProcessBuffers(static_cast<int>(nFrames));
    }
    return noErr;
}

OSStatus IEffectAU::PullInputs(const AudioTimeStamp* timeStamp, UInt32 nFrames) {
    const size_t frames = nFrames;
    for (int i = 0; i < NInBuses(); ++i) {
        const BusChannels* bus = mInBuses.Get(i);
        const InputConnection* connection = mInputConnections.Get(i);
        if (!bus->mConnected || !connection) continue;
        const int nHost = std::max(bus->mNHostChannels, 0);
        const int nOwn = std::min(nHost, bus->mNPlugChannels);
        BusBufferList list;
        list.mNumberBuffers = static_cast<UInt32>(nHost);
        for (int c = 0; c < nHost; ++c) {
            AudioBuffer& buffer = list.mBuffers[c];
            buffer.mNumberChannels = 1;
            buffer.mDataByteSize = static_cast<UInt32>(frames * sizeof(float));
            buffer.mData = nullptr;
            // A host callback fills buffers we supply: each own channel its
            // part of the input scratch, the channels past them the spare.
            if (connection->mConnType == ConnectionKind::RenderCallback)
                buffer.mData = c < nOwn
                                   ? mInScratchBuf.Get() + (bus->mPlugChannelStartIdx + c) * frames
                                   : mSpareBuf.Get();
        }
        AudioUnitRenderActionFlags flags = 0;
        OSStatus status = noErr;
        mPulling = true;
        switch (connection->mConnType) {
        case ConnectionKind::RenderCallback:
            status = connection->mCallbackProc(connection->mCallbackRefCon, &flags, timeStamp,
                                               static_cast<UInt32>(i), nFrames, AsList(&list));
            break;
        case ConnectionKind::DirectNoFastProc:
            status = AudioUnitRender(connection->mUpstreamUnit, &flags, timeStamp,
                                     connection->mUpstreamBusIdx, nFrames, AsList(&list));
            break;
        case ConnectionKind::DirectFastProc:
            status = connection->mUpstreamRenderProc(connection->mUpstreamObj, &flags, timeStamp,
                                                     connection->mUpstreamBusIdx, nFrames,
                                                     AsList(&list));
            break;
        default:
            break;
        }
        mPulling = false;
        if (status != noErr) return status;
        for (int c = 0; c < nOwn; ++c) {
            // A buffer the source took back from the list or handed back
            // short would be read past its end: it feeds silence.
            const AudioBuffer& buffer = list.mBuffers[c];
            float* samples = static_cast<UInt32>(c) < list.mNumberBuffers &&
                                     buffer.mDataByteSize / sizeof(float) >= frames
                                 ? static_cast<float*>(buffer.mData)
                                 : nullptr;
            AttachInputBuffers(bus->mPlugChannelStartIdx + c, 1, &samples,
                               static_cast<int>(nFrames));
        }
    }
    return noErr;
}

void IEffectAU::AttachOutputBus(int busIdx, UInt32 nFrames, AudioBufferList* bufferList) {
    BusChannels* bus = mOutBuses.Get(busIdx);
    const UInt32 n = bufferList->mNumberBuffers;
    const int first = bus->mPlugChannelStartIdx;
    const int nOwn =
        static_cast<int>(std::min<UInt32>(n, static_cast<UInt32>(bus->mNPlugChannels)));
    if (!bus->mConnected || bus->mNHostChannels < 0 ||
        static_cast<UInt32>(bus->mNHostChannels) != n) {
        // Host channels of -1 bound nothing; the bus's own channels bound all.
        const int k = bus->mNHostChannels < 0 ? nOwn : std::min(bus->mNHostChannels, nOwn);
        SetOutputChannelConnections(first, k, true);
        SetOutputChannelConnections(first + k, bus->mNPlugChannels - k, false);
        bus->mConnected = true;
    }
    const size_t frames = nFrames;
    for (UInt32 c = 0; c < n; ++c) {
        AudioBuffer& buffer = bufferList->mBuffers[c];
        if (static_cast<int>(c) >= nOwn) {
            // Past the bus's channels: silence, never another bus's channel.
            buffer.mData = ZeroedSpare(nFrames);
            buffer.mDataByteSize = static_cast<UInt32>(frames * sizeof(float));
            continue;
        }
        if (!buffer.mData) {
            buffer.mData = mOutScratchBuf.Get() + (first + c) * frames;
            buffer.mDataByteSize = static_cast<UInt32>(frames * sizeof(float));
        }
        float* samples = static_cast<float*>(buffer.mData);
        AttachOutputBuffers(first + static_cast<int>(c), 1, &samples);
    }
}

float* IEffectAU::ZeroedSpare(UInt32 nFrames) {
    float* spare = mSpareBuf.Get();
    if (spare) std::fill_n(spare, nFrames, 0.0f);
    return spare;
}

void IEffectAU::SendRenderNotify(AudioUnitRenderActionFlags what, uint64_t end,
                                 const AudioTimeStamp* timeStamp, UInt32 busIdx, UInt32 nFrames,
                                 AudioBufferList* bufferList) {
    // One record at a time is copied under the mutex (no allocation) and
    // called without it, walking by serial so that a record removed
    // meanwhile (by its own call or another thread) leaves the others'
    // turns as they were; one removed while its call is under way is still
    // called that once (removal does not wait for the audio thread).
    for (uint64_t last = 0;;) {
        RenderNotify notify;
        {
            KIT_Mutex::ScopedLock lock(GetMutex());
            const RenderNotify* next =
                NextRecord(mRenderNotify, last, end, [](const RenderNotify&) { return true; });
            if (!next) return;
            last = next->mSerial;
            notify = *next;
        }
        AudioUnitRenderActionFlags flags = what;
        if (notify.mFunc)
            notify.mFunc(notify.mUserData, &flags, timeStamp, busIdx, nFrames, bufferList);
    }
}
