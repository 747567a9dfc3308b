// IEffectAU: construction, the component entry and selector dispatch,
// parameters, listeners, notifications, host time and buses.
#include "platform/mac/au/IEffectAU.h"
#include "platform/mac/au/IEffectAUEntryLock.h"

#include "framework/IGraphics.h"
#include "framework/IMidiMsg.h"
#include "framework/ISysEx.h"
#include "framework/Trace.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <system_error>
#include <utility>

namespace {

// CanDo answers for Audio Unit selectors 1 to 17.
constexpr bool kCanDo[17] = {true, true, true,  true,  true, true, true, false, true,
                             true, true, false, false, true, true, true, true};

// This is the pointer the open entry stored with SetComponentInstanceStorage: the instance
// create() built.
IEffectAU* Plug(void* storage) {
    return static_cast<IEffectAU*>(storage);
}

// The status as the 32-bit result of the entry.
ComponentResult Status(OSStatus status) {
    return static_cast<ComponentResult>(status);
}

// A value from the host truncated to Int: NaN gives 0, a value past Int's
// range the nearer end of it.
template <class Int> Int Truncated(double value) {
    // Int's minimum is a power of two, exact as a double; its negation is
    // one past the maximum.
    constexpr double kLow = static_cast<double>(std::numeric_limits<Int>::min());
    if (std::isnan(value)) return 0;
    if (value <= kLow) return std::numeric_limits<Int>::min();
    // For int32_t, kLow is -2^31 and -kLow is 2^31: 3e9 gives INT32_MAX, 2147483647.9 casts to
    // 2147483647, and -5.7 casts to -5, since the cast truncates toward zero. Values outside the
    // range never reach the cast, whose result for them would be undefined.
    if (value >= -kLow) return std::numeric_limits<Int>::max();
    return static_cast<Int>(value);
}

// The status of an open whose construction failed with a system error, for
// what the plug-in could not find or read: fnfErr for a missing or unreadable
// file, kAudioUnitErr_InvalidFile for a damaged one, memFullErr when memory
// ran out, kAudioUnitErr_FailedInitialization for anything else.
OSStatus OpenFailureStatus(const std::error_code& code) {
    // Comparing with an errc uses the category's equivalence, so a system_category code carrying
    // the same errno value matches too.
    if (code == std::errc::not_enough_memory) return memFullErr;
    if (code == std::errc::no_such_file_or_directory) return fnfErr;
    if (code == std::errc::bad_message) return kAudioUnitErr_InvalidFile;
    return kAudioUnitErr_FailedInitialization;
}

} // namespace

// The single C entry for every component call. Open builds and registers the instance under a
// process-wide mutex. Close clears the instance's bus connections and deletes it. Every other
// selector needs the storage that open set, and is handed to Dispatch.
ComponentResult IEffectAUEntry(ComponentParameters* params, void* storage,
                               IEffectAUCreateFn create) {
    FW_TRACE();
    if (!params) return paramErr;
    const SInt16 select = params->what;
    if (select == kComponentOpenSelect) {
        // Instances opened from several host threads are built one after
        // the other: construction reaches state the plug-in's libraries
        // share between instances.
        static std::mutex openMutex;
        std::lock_guard<std::mutex> lock(openMutex);
        // Starts null, so that if create() itself throws, the catches delete a null pointer, which
        // does nothing.
        IEffectAU* plug = nullptr;
        try {
            // A missing factory and a null result both count as out of memory; the lock guard
            // releases the mutex on this return.
            plug = create ? create() : nullptr;
            if (!plug) return memFullErr;
            // The host lookup comes before preset pruning, both inside the try, so a throw from
            // either deletes the instance before the host sees it.
            plug->HostSpecificInit();
            plug->PruneUninitializedPresets();
        } catch (const std::system_error& e) {
            delete plug;
            return Status(OpenFailureStatus(e.code()));
        } catch (...) {
            // Nothing may leave this C entry but a status: an instance that
            // could not be built in full (memory ran out in a constructor,
            // the factory or the host lookup) is refused, and the host's
            // instance keeps no storage.
            delete plug;
            return memFullErr;
        }
        // Parameter 0 of an open is the host's new component instance; the plug-in gets it before
        // storage is set, so no later call can reach a plug-in without it.
        ComponentInstance instance = ComponentParam<ComponentInstance>(params, 0);
        plug->SetComponentInstance(instance);
        SetComponentInstanceStorage(instance, plug);
        return noErr;
    }
    IEffectAU* plug = Plug(storage);
    // Close succeeds even without storage, as after an open that failed and stored none.
    if (select == kComponentCloseSelect) {
        if (plug) {
            plug->ResetBusConnections();
            delete plug;
        }
        return noErr;
    }
    // Any other call without storage is refused with badComponentInstance.
    if (!plug) return badComponentInstance;
    return plug->Dispatch(params);
}

// Builds the buses from the instance information, then records which inputs are connected and
// sizes the scratch buffers for a first block of 1024 frames. A throw from bus building frees the
// records made so far and goes on to the open entry.
IEffectAU::IEffectAU(const IEffectInstanceInfo& instanceInfo, int nParams, const char* channelIOStr,
                     int nPresets, const char* effectName, const char* productName,
                     const char* mfrName, int32_t version, int32_t uniqueID, int32_t mfrID,
                     int latency, bool plugDoesMidi, bool plugDoesChunks, bool plugIsInstrument)
    : IEffectBase(nParams, channelIOStr, nPresets, effectName, productName, mfrName, version,
                  uniqueID, mfrID, latency, plugDoesMidi, plugDoesChunks, plugIsInstrument,
                  kAPIAU) {
    FW_TRACE();
    try {
        BuildBuses(instanceInfo, plugIsInstrument);
    } catch (...) {
        // The destructor does not run for a constructor that throws; the
        // base's does.
        FreeRecords();
        throw;
    }
    // Runs after BuildBuses, because it walks the input buses and pairs each with the connection
    // record at the same index.
    AssessInputConnections();
    SetBlockSize(1024);
}

IEffectAU::~IEffectAU() {
    FW_TRACE();
    FreeRecords();
}

// Copies the bundle ID and view class name, then lays buses over the plug-in's channels. Example:
// 4 inputs with 2 side-chain channels give a main bus on channels 0–1 and an aux bus on 2–3, each
// with its own connection record.
void IEffectAU::BuildBuses(const IEffectInstanceInfo& instanceInfo, bool plugIsInstrument) {
    FW_TRACE();
    // Set's result is not checked. Comparing each copy with its source catches one that did not
    // take, and bad_alloc is not a system_error, so the open entry answers memFullErr.
    mBundleID.Set(instanceInfo.mBundleID.Get());
    mCocoaViewClass.Set(instanceInfo.mCocoaViewFactoryClassName.Get());
    // The editor finds its bundle and the host its view class by these.
    if (std::strcmp(mBundleID.Get(), instanceInfo.mBundleID.Get()) != 0 ||
        std::strcmp(mCocoaViewClass.Get(), instanceInfo.mCocoaViewFactoryClassName.Get()) != 0)
        throw std::bad_alloc();

    const int nIn = NInChannels();
    const int nOut = NOutChannels();
    const int sc = NSideChainChannels();
    // Every bus the rest of the adapter indexes exists, or none is built.
    auto addBus = [](KIT_PtrList<BusChannels>& list, int start, int count) {
        // AddOrThrow throws if the list cannot grow; the throw unwinds to the constructor's catch
        // and on to the open entry.
        BusChannels* bus = list.AddOrThrow(new BusChannels);
        bus->mPlugChannelStartIdx = start;
        bus->mNPlugChannels = count;
    };
    if (nIn > 0) {
        // The side chain takes the last sc input channels; the main bus gets the rest.
        const int nMain = sc > 0 ? nIn - sc : nIn;
        addBus(mInBuses, 0, nMain);
        mInputConnections.AddOrThrow(new InputConnection);
        if (sc > 0) {
            addBus(mInBuses, nMain, sc);
            mInputConnections.AddOrThrow(new InputConnection);
        }
        SetInputBusLabel(0, sc > 0 ? "main input" : "input");
        SetInputBusLabel(1, "aux input");
    }
    if (plugIsInstrument) {
        // Instruments get stereo output buses. Example: 5 outputs give ceil(2.5) = 3 buses, on
        // channels 0–1, 2–3 and 4; the last gets min(5 − 4, 2) = 1 channel.
        const int nBuses = static_cast<int>(std::ceil(nOut * 0.5));
        for (int i = 0; i < nBuses; ++i) {
            addBus(mOutBuses, 2 * i, std::min(nOut - 2 * i, 2));
            char label[32];
            // Labels run output 1, output 2 and so on; snprintf keeps each within the 32-byte
            // buffer.
            std::snprintf(label, sizeof label, "output %i", i + 1);
            SetOutputBusLabel(i, label);
        }
    } else if (nOut > 0) {
        // An effect has one output bus over all its channels.
        addBus(mOutBuses, 0, nOut);
        SetOutputBusLabel(0, "output");
    }
}

// Shared by the destructor and the constructor's failure path, so it runs on lists that may be
// only partly filled.
void IEffectAU::FreeRecords() {
    FW_TRACE();
    mRenderNotify.Empty(true);
    mInBuses.Empty(true);
    mOutBuses.Empty(true);
    mInputConnections.Empty(true);
    mPropertyListeners.Empty(true);
    mClumpNames.Empty(true);
}

// SetProperty and Render are dispatched before the entry lock is taken. CanDo and Version are
// answered under it. Other negative selectors are refused, and the rest go to DispatchAudioUnit
// while the lock is still held.
ComponentResult IEffectAU::Dispatch(ComponentParameters* params) {
    FW_TRACE();
    // These two lock the mutex themselves: they tell their listeners and
    // render notifications with it released.
    switch (params->what) {
    case kAudioUnitSetPropertySelect:
        return SetProperty(ComponentParam<UInt32>(params, 0), ComponentParam<UInt32>(params, 1),
                           ComponentParam<UInt32>(params, 2), ComponentParam<UInt32>(params, 4),
                           ComponentParam<const void*>(params, 3));
    case kAudioUnitRenderSelect:
        return Status(RenderProc(
            this, ComponentParam<AudioUnitRenderActionFlags*>(params, 0),
            ComponentParam<const AudioTimeStamp*>(params, 1), ComponentParam<UInt32>(params, 2),
            ComponentParam<UInt32>(params, 3), ComponentParam<AudioBufferList*>(params, 4)));
    default:
        break;
    }
    EntryLock lock(this);
    switch (params->what) {
    case kComponentCanDoSelect: {
        const SInt16 asked = ComponentParam<SInt16>(params, 0);
        // Example: selector 8 reads kCanDo[7], which is false, so the answer is 0; selectors 0 and
        // 18 also give 0.
        return asked >= 1 && asked <= 17 && kCanDo[asked - 1] ? 1 : 0;
    }
    case kComponentVersionSelect:
        return GetEffectVersion(false);
    default:
        break;
    }
    // Component Manager selectors are negative; any not handled above is refused here.
    if (params->what < 0) return badComponentSelector;
    return DispatchAudioUnit(params);
}

ComponentResult IEffectAU::DispatchAudioUnit(ComponentParameters* params) {
    FW_TRACE();
    auto arg = [params](int i) { return params->params[i]; };
    switch (params->what) {
    case kAudioUnitInitializeSelect:
        // If the plug-in does not accept the bus layout, initialisation is refused and mActive is
        // left as it was.
        if (!CheckLegalIO()) return badComponentSelector;
        mActive = true;
        // A host may start its time line again at any sample time: the
        // first render after this pulls its inputs whatever its time stamp.
        mLastRenderSampleTime = -1.0;
        // Parameters are reset before the plug-in is told it is active.
        OnParamReset();
        OnActivate(true);
        return noErr;
    case kAudioUnitUninitializeSelect:
        mActive = false;
        OnActivate(false);
        return noErr;
    case kAudioUnitGetPropertyInfoSelect: {
        UInt32 localSize = 0;
        Boolean localWritable = false;
        UInt32* size = ComponentParam<UInt32*>(params, 3);
        Boolean* writable = ComponentParam<Boolean*>(params, 4);
        // Null out-pointers get locals so GetProperty can always write. Writability starts false,
        // so a property that GetProperty does not mark writable reads as read-only. A null data
        // pointer asks for size and writability only.
        if (!size) size = &localSize;
        if (!writable) writable = &localWritable;
        *writable = false;
        return GetProperty(ComponentParam<UInt32>(params, 0), ComponentParam<UInt32>(params, 1),
                           ComponentParam<UInt32>(params, 2), size, writable, nullptr);
    }
    case kAudioUnitGetPropertySelect: {
        UInt32 localSize = 0;
        // The get call has no use for writability; it is written and discarded.
        Boolean writable = false;
        UInt32* size = ComponentParam<UInt32*>(params, 4);
        return GetProperty(ComponentParam<UInt32>(params, 0), ComponentParam<UInt32>(params, 1),
                           ComponentParam<UInt32>(params, 2), size ? size : &localSize, &writable,
                           ComponentParam<void*>(params, 3));
    }
    case kAudioUnitGetParameterSelect:
        return GetParamProc(this, ComponentParam<UInt32>(params, 0),
                            ComponentParam<UInt32>(params, 1), ComponentParam<UInt32>(params, 2),
                            ComponentParam<AudioUnitParameterValue*>(params, 3));
    case kAudioUnitSetParameterSelect:
        return SetParamProc(this, ComponentParam<UInt32>(params, 0),
                            ComponentParam<UInt32>(params, 1), ComponentParam<UInt32>(params, 2),
                            ComponentParam<Float32>(params, 3));
    case kAudioUnitResetSelect:
        mLastRenderSampleTime = -1.0; // as for initialise
        Reset();
        return noErr;
    case kAudioUnitAddPropertyListenerSelect:
        AddPropertyListener(ComponentParam<UInt32>(params, 0),
                            ComponentParam<AudioUnitPropertyListenerProc>(params, 1),
                            ComponentParam<void*>(params, 2));
        return noErr;
    case kAudioUnitRemovePropertyListenerSelect:
        RemovePropertyListener(ComponentParam<UInt32>(params, 0),
                               ComponentParam<AudioUnitPropertyListenerProc>(params, 1), false,
                               nullptr);
        return noErr;
    case kAudioUnitRemovePropertyListenerWithUserDataSelect:
        RemovePropertyListener(ComponentParam<UInt32>(params, 0),
                               ComponentParam<AudioUnitPropertyListenerProc>(params, 1), true,
                               ComponentParam<void*>(params, 2));
        return noErr;
    case kAudioUnitAddRenderNotifySelect: {
        RenderNotify* notify =
            new (std::nothrow) RenderNotify{ComponentParam<AURenderCallback>(params, 0),
                                            ComponentParam<void*>(params, 1), mNextSerial};
        if (!notify) return noErr;
        // The serial advances only when a record is added. Property listeners draw serials from
        // the same counter, so within each list serials rise in the order records were added.
        if (mRenderNotify.Add(notify))
            ++mNextSerial;
        else
            delete notify;
        return noErr;
    }
    case kAudioUnitRemoveRenderNotifySelect: {
        const AURenderCallback proc = ComponentParam<AURenderCallback>(params, 0);
        void* refCon = ComponentParam<void*>(params, 1);
        // Only the first record with the same callback and refCon is removed; a pair added twice
        // needs two removals.
        for (int i = 0; i < mRenderNotify.GetSize(); ++i) {
            const RenderNotify* notify = mRenderNotify.Get(i);
            if (notify->mFunc == proc && notify->mUserData == refCon) {
                mRenderNotify.Delete(i, true);
                break;
            }
        }
        return noErr;
    }
    case kAudioUnitScheduleParametersSelect:
        return ScheduleParameters(ComponentParam<const AudioUnitParameterEvent*>(params, 0),
                                  ComponentParam<UInt32>(params, 1));
    case kMusicDeviceMIDIEventSelect: {
        IMidiMsg msg;
        // The sample offset comes from parameter 3. The three bytes keep only their low 8 bits, so
        // 0x190 becomes status 0x90.
        msg.mOffset = static_cast<int32_t>(arg(3));
        msg.mStatus = static_cast<uint8_t>(arg(0));
        msg.mData1 = static_cast<uint8_t>(arg(1));
        msg.mData2 = static_cast<uint8_t>(arg(2));
        ProcessMidiMsg(&msg);
        return noErr;
    }
    case kMusicDeviceSysExSelect: {
        ISysEx msg;
        msg.mData = ComponentParam<const uint8_t*>(params, 0);
        msg.mSize = static_cast<int32_t>(ComponentParam<UInt32>(params, 1));
        ProcessSysEx(&msg);
        return noErr;
    }
    // Accepted and ignored.
    case kMusicDevicePrepareInstrumentSelect:
    case kMusicDeviceReleaseInstrumentSelect:
    case kMusicDeviceStopNoteSelect:
        return noErr;
    case kMusicDeviceStartNoteSelect: {
        NoteInstanceID* note = ComponentParam<NoteInstanceID*>(params, 2);
        const MusicDeviceNoteParams* noteParams =
            ComponentParam<const MusicDeviceNoteParams*>(params, 4);
        // The note ID is the pitch truncated, so mPitch 60.7 gives 60; null pointers skip the
        // write.
        if (note && noteParams)
            *note = static_cast<NoteInstanceID>(static_cast<int>(noteParams->mPitch));
        return noErr;
    }
    default:
        return badComponentSelector;
    }
}

bool IEffectAU::CheckLegalIO() const {
    // Host channel counts are summed per side; a side with every count negative gives -1.
    const int nIn = SumHostChannels(mInBuses);
    const int nOut = SumHostChannels(mOutBuses);
    // Only two zeros skip LegalIO; a side at -1 is still checked.
    return (nIn == 0 && nOut == 0) || LegalIO(nIn, nOut);
}

// Negative counts are skipped, as is index skip. Example: counts {2, -1, 1} with skip 0 give 1;
// counts all -1 give -1, while a single bus at 0 gives 0.
int IEffectAU::SumHostChannels(const KIT_PtrList<BusChannels>& buses, int skip) {
    int sum = 0;
    bool any = false;
    for (int i = 0; i < buses.GetSize(); ++i) {
        const int n = buses.Get(i)->mNHostChannels;
        if (i == skip || n < 0) continue;
        sum += n;
        any = true;
    }
    return any ? sum : -1;
}

// ---- Parameters ----

ComponentResult IEffectAU::GetParamProc(void* plug, AudioUnitParameterID idx, AudioUnitScope scope,
                                        AudioUnitElement element, AudioUnitParameterValue* value) {
    FW_TRACE();
    IEffectAU* self = Plug(plug);
    // Only global-scope parameters exist; any other scope reports InvalidProperty.
    if (scope != kAudioUnitScope_Global) return kAudioUnitErr_InvalidProperty;
    KIT_Mutex::ScopedLock lock(self->GetMutex());
    // Clamping keeps IDs above INT32_MAX from wrapping to negative indices.
    const IParam* param = self->GetParam(static_cast<int>(std::min<UInt32>(idx, INT32_MAX)));
    if (!param) return kAudioUnitErr_InvalidParameter;
    // An unknown ID is reported before a null value pointer.
    if (!value) return paramErr;
    *value = static_cast<AudioUnitParameterValue>(param->Value());
    return noErr;
}

ComponentResult IEffectAU::SetParamProc(void* plug, AudioUnitParameterID idx, AudioUnitScope scope,
                                        AudioUnitElement element, AudioUnitParameterValue value) {
    FW_TRACE();
    IEffectAU* self = Plug(plug);
    if (scope != kAudioUnitScope_Global) return kAudioUnitErr_InvalidProperty;
    EntryLock lock(self);
    const int index = static_cast<int>(std::min<UInt32>(idx, INT32_MAX));
    IParam* param = self->GetParam(index);
    if (!param) return kAudioUnitErr_InvalidParameter;
    // NaN must stop here: every comparison with it is false, so std::min would return it and the
    // clamp below would set NaN.
    if (std::isnan(value)) return kAudioUnitErr_InvalidPropertyValue;
    const double v = value;
    // Example: for a range of 0 to 1, 1.7 sets 1 and −0.2 sets 0.
    param->Set(v < param->GetMin() ? param->GetMin() : std::min(v, param->GetMax()));
    // The editor's controls of this parameter follow (with the value as
    // clamped) before the plug-in hears of the change.
    if (IGraphics* gui = self->GetGUI()) gui->SetParameterFromPlug(index, param->Value(), false);
    self->OnParamChange(index);
    return noErr;
}

ComponentResult IEffectAU::ScheduleParameters(const AudioUnitParameterEvent* events, UInt32 count) {
    FW_TRACE();
    // Null events with a count of 0 is an empty schedule and succeeds.
    if (!events && count > 0) return paramErr;
    for (UInt32 i = 0; i < count; ++i) {
        const AudioUnitParameterEvent& event = events[i];
        // Ramped events are skipped; immediate ones go through SetParamProc, with its scope, NaN
        // and range checks.
        if (event.eventType != kParameterEvent_Immediate) continue;
        const ComponentResult status = SetParamProc(
            this, event.parameter, event.scope, event.element, event.eventValues.immediate.value);
        // The first failure stops the run, and the events before it stay applied.
        if (status != noErr) return status;
    }
    return noErr;
}

// ---- Listeners and notifications ----

void IEffectAU::AddPropertyListener(AudioUnitPropertyID propID, AudioUnitPropertyListenerProc proc,
                                    void* userData) {
    FW_TRACE();
    for (int i = 0; i < mPropertyListeners.GetSize(); ++i) {
        const PropertyListener* listener = mPropertyListeners.Get(i);
        // A second add with the same property and proc is ignored, whatever its userData; the
        // first registration's userData stays.
        if (listener->mPropID == propID && listener->mListenerProc == proc) return;
    }
    PropertyListener* listener =
        new (std::nothrow) PropertyListener{propID, proc, userData, mNextSerial};
    if (!listener) return;
    if (mPropertyListeners.Add(listener))
        ++mNextSerial;
    else
        delete listener;
}

void IEffectAU::RemovePropertyListener(AudioUnitPropertyID propID,
                                       AudioUnitPropertyListenerProc proc, bool matchUserData,
                                       void* userData) {
    FW_TRACE();
    for (int i = 0; i < mPropertyListeners.GetSize(); ++i) {
        const PropertyListener* listener = mPropertyListeners.Get(i);
        // Without matchUserData, the first listener with this property and proc is removed,
        // whatever its userData.
        if (listener->mPropID == propID && listener->mListenerProc == proc &&
            (!matchUserData || listener->mProcArgs == userData)) {
            mPropertyListeners.Delete(i, true);
            return;
        }
    }
}

void IEffectAU::NotifyPropertyListeners(AudioUnitPropertyID propID, AudioUnitScope scope) {
    FW_TRACE();
    {
        KIT_Mutex::ScopedLock lock(GetMutex());
        // With the mutex held, an entry under way is this thread's.
        if (mEntryDepth > 0) {
            // A property and scope already queued is not queued again, so it is told once.
            for (int i = 0; i < mNPendingNotices; ++i)
                if (mPendingNotices[i].mPropID == propID && mPendingNotices[i].mScope == scope)
                    return;
            if (mNPendingNotices < kMaxPendingNotices) {
                mPendingNotices[mNPendingNotices++] = {propID, scope};
            } else {
                // Told after the ones in the array, which came first; never
                // now, under the entry's mutex.
                MarkOverflowedNotice(propID, scope);
            }
            return;
        }
    }
    // No entry is under way, so the listeners are called now, after the mutex above has been
    // released.
    CallPropertyListeners(propID, scope);
}

void IEffectAU::MarkOverflowedNotice(AudioUnitPropertyID propID, AudioUnitScope scope) {
    // Scopes 0 to 30 each have their own bit; 31 and above share bit 31, with the latest such
    // scope kept in mOverflowHighScope. Example: scope 1 sets 0x2, while scope 40 sets bit 31 and
    // a high scope of 40.
    const uint32_t bit = 1u << std::min<AudioUnitScope>(scope, 31);
    const uint64_t order = ++mOverflowOrder;
    for (int i = 0; i < mPropertyListeners.GetSize(); ++i) {
        PropertyListener* listener = mPropertyListeners.Get(i);
        // Listeners of other properties are skipped, and so are those already marked for this
        // scope, so a notice is marked at most once per listener.
        if (listener->mPropID != propID || (listener->mOverflowScopes & bit)) continue;
        // The order is set only by a listener's first pending mark, so the listener is called back
        // in the position of its earliest overflowed notice.
        if (!listener->mOverflowScopes) listener->mOverflowOrder = order;
        if (scope >= 31) listener->mOverflowHighScope = scope;
        listener->mOverflowScopes |= bit;
        // Set only when some listener was marked.
        mNoticesOverflowed = true;
    }
}

void IEffectAU::CallPropertyListeners(AudioUnitPropertyID propID, AudioUnitScope scope) {
    FW_TRACE();
    // One listener at a time is copied under the mutex and called without
    // it, walking by serial so that a listener that removes itself or
    // another leaves the rest of the round as it was; one removed while its
    // call is under way is still called that once.
    // The round's end is read under the first listener's lock.
    uint64_t end = 0;
    for (uint64_t last = 0;;) {
        PropertyListener listener;
        ComponentInstance instance;
        {
            KIT_Mutex::ScopedLock lock(GetMutex());
            if (last == 0) end = mNextSerial;
            const PropertyListener* next =
                NextRecord(mPropertyListeners, last, end, [propID](const PropertyListener& l) {
                    // Listeners of other properties, and any without a proc, are passed over.
                    return l.mPropID == propID && l.mListenerProc;
                });
            if (!next) return;
            last = next->mSerial;
            // The record is copied so the call below can run without the mutex, unaffected if the
            // list entry is deleted in the meantime.
            listener = *next;
            instance = mCI;
        }
        // The element passed is always 0.
        listener.mListenerProc(listener.mProcArgs, instance, propID, scope, 0);
    }
}

// Delivers the marks for one scope of one listener per pass, lowest order first. Each mark is
// cleared under the mutex before the call, so a mark set again during the call is delivered on a
// later pass. Returns once no listener has a mark.
void IEffectAU::CallOverflowedListeners() {
    FW_TRACE();
    for (;;) {
        PropertyListener listener;
        AudioUnitScope scope;
        ComponentInstance instance;
        {
            KIT_Mutex::ScopedLock lock(GetMutex());
            // The earliest notice still marked; the list's order among
            // listeners of the same one.
            PropertyListener* next = nullptr;
            for (int i = 0; i < mPropertyListeners.GetSize(); ++i) {
                PropertyListener* candidate = mPropertyListeners.Get(i);
                // Strict < keeps the listener earliest in the list among equal orders.
                if (candidate->mOverflowScopes &&
                    (!next || candidate->mOverflowOrder < next->mOverflowOrder))
                    next = candidate;
            }
            if (!next) return;
            // The lowest set bit is taken first, so a listener's scopes come in ascending order;
            // the scan ends because mOverflowScopes is non-zero here.
            int bit = 0;
            while (!(next->mOverflowScopes & (1u << bit))) ++bit;
            next->mOverflowScopes &= ~(1u << bit);
            // Bit 31 stands for mOverflowHighScope, so scope 40 is told as 40.
            scope = bit == 31 ? next->mOverflowHighScope : static_cast<AudioUnitScope>(bit);
            listener = *next;
            instance = mCI;
        }
        if (listener.mListenerProc)
            listener.mListenerProc(listener.mProcArgs, instance, listener.mPropID, scope, 0);
    }
}

void IEffectAU::SendAUEvent(AudioUnitEventType type, AudioUnitParameterID paramID,
                            AudioUnitScope scope) {
    AudioUnitEvent event = {};
    event.mEventType = type;
    event.mArgument.mParameter.mAudioUnit = mCI;
    event.mArgument.mParameter.mParameterID = paramID;
    event.mArgument.mParameter.mScope = scope;
    event.mArgument.mParameter.mElement = 0;
    // No sending listener or sending object is named; the event identifies this unit through mCI,
    // the parameter ID, the scope and element 0.
    AUEventListenerNotify(nullptr, nullptr, &event);
}

void IEffectAU::BeginInformHostOfParamChange(int idx) {
    FW_TRACE();
    SendAUEvent(kAudioUnitEvent_BeginParameterChangeGesture, static_cast<AudioUnitParameterID>(idx),
                kAudioUnitScope_Global);
}

void IEffectAU::InformHostOfParamChange(int idx, double normalizedValue) {
    FW_TRACE();
    SendAUEvent(kAudioUnitEvent_ParameterValueChange, static_cast<AudioUnitParameterID>(idx),
                kAudioUnitScope_Global);
}

void IEffectAU::EndInformHostOfParamChange(int idx) {
    FW_TRACE();
    SendAUEvent(kAudioUnitEvent_EndParameterChangeGesture, static_cast<AudioUnitParameterID>(idx),
                kAudioUnitScope_Global);
}

void IEffectAU::InformHostOfProgramChange() {
    FW_TRACE();
    // A program change is told as a change of the present preset, by the same path as other
    // property notices, so it is queued during an entry.
    NotifyPropertyListeners(kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global);
}

void IEffectAU::SetLatency(int samples) {
    FW_TRACE();
    // Listeners read the latency back, so it is stored before they are told.
    // Only a change is told: a host may answer the notice with a reset or a
    // sample rate, which set the latency again, and a notice for that would
    // start the same answer again, without end.
    const bool changed = samples != GetLatency();
    IEffectBase::SetLatency(samples);
    if (changed) NotifyPropertyListeners(kAudioUnitProperty_Latency, kAudioUnitScope_Global);
}

void IEffectAU::ResizeGraphics(int w, int h) {
    FW_TRACE();
    if (GetGUI()) OnWindowResize();
}

// ---- Host identity and time ----

void IEffectAU::HostSpecificInit() {
    FW_TRACE();
    // The host is resolved and cached before the plug-in's OnHostIdentified hook runs.
    GetHost();
    OnHostIdentified();
}

int IEffectAU::GetHost() {
    FW_TRACE();
    // Looked up once; later calls return the cached value.
    if (mHost == kHostUninit) {
        char name[256] = "";
        CFBundleRef main = CFBundleGetMainBundle();
        CFStringRef identifier = main ? CFBundleGetIdentifier(main) : nullptr;
        // The host is named by its main bundle's identifier. No bundle, no identifier, or an
        // identifier over 255 UTF-8 bytes gives an empty name.
        if (!identifier ||
            !CFStringGetCString(identifier, name, sizeof name, kCFStringEncodingUTF8))
            name[0] = '\0';
        SetHost(name, 0);
    }
    return mHost;
}

// The host's transport callbacks, each asked with its outputs zeroed; false
// when the host gave no such callback.
struct IEffectAU::HostTime {
    static bool BeatAndTempo(const HostCallbackInfo& host, Float64* beat, Float64* tempo) {
        *beat = *tempo = 0.0;
        if (!host.beatAndTempoProc) return false;
        host.beatAndTempoProc(host.hostUserData, beat, tempo);
        return true;
    }
    static bool Transport(const HostCallbackInfo& host, Boolean* playing, Float64* sample,
                          Boolean* cycling, Float64* cycleStart, Float64* cycleEnd) {
        // The callback's changed flag is discarded.
        Boolean changed = false;
        *playing = *cycling = false;
        *sample = *cycleStart = *cycleEnd = 0.0;
        if (!host.transportStateProc) return false;
        host.transportStateProc(host.hostUserData, playing, &changed, sample, cycling, cycleStart,
                                cycleEnd);
        return true;
    }
    static bool MusicalTime(const HostCallbackInfo& host, Float32* numerator, UInt32* denominator,
                            Float64* downBeat) {
        // The sample offset to the next beat is discarded.
        UInt32 offset = 0;
        *numerator = 0.0f;
        *denominator = 0;
        *downBeat = 0.0;
        if (!host.musicalTimeLocationProc) return false;
        host.musicalTimeLocationProc(host.hostUserData, &offset, numerator, denominator, downBeat);
        return true;
    }
};

void IEffectAU::GetTime(ITimeInfo* timeInfo) {
    FW_TRACE();
    Float64 beat, tempo;
    // Only positive values replace what timeInfo holds, so a beat of exactly 0 leaves mPPQPos as
    // the caller set it.
    if (HostTime::BeatAndTempo(mHostCallbacks, &beat, &tempo)) {
        if (tempo > 0.0) timeInfo->mTempo = tempo;
        if (beat > 0.0) timeInfo->mPPQPos = beat;
    }
    Boolean playing, cycling;
    Float64 sample, cycleStart, cycleEnd;
    if (HostTime::Transport(mHostCallbacks, &playing, &sample, &cycling, &cycleStart, &cycleEnd)) {
        if (sample > 0.0) timeInfo->mSamplePos = sample;
        // A cycle is reported only when both ends are positive, so a cycle that starts at 0 is
        // not.
        if (cycleStart > 0.0 && cycleEnd > 0.0) {
            timeInfo->mCycleStart = cycleStart;
            timeInfo->mCycleEnd = cycleEnd;
        }
        // The transport flags are written whenever the host has the callback, even when false.
        timeInfo->mTransportIsRunning = playing;
        timeInfo->mTransportLoopEnabled = cycling;
    }
    Float32 numerator;
    UInt32 denominator;
    Float64 downBeat;
    if (HostTime::MusicalTime(mHostCallbacks, &numerator, &denominator, &downBeat)) {
        // Truncated guards the float-to-int casts: a numerator of 6.0 gives 6, and NaN gives 0.
        timeInfo->mNumerator = Truncated<int32_t>(numerator);
        timeInfo->mDenominator = Truncated<int32_t>(denominator);
        if (downBeat > 0.0) timeInfo->mLastBar = downBeat;
    }
}

int64_t IEffectAU::GetSamplePos() {
    FW_TRACE();
    Boolean playing, cycling;
    Float64 sample, cycleStart, cycleEnd;
    if (!HostTime::Transport(mHostCallbacks, &playing, &sample, &cycling, &cycleStart, &cycleEnd))
        return 0;
    // Adding 0.5 before truncation rounds positive positions: 1023.5 gives 1024, and 1023.4 gives
    // 1023.
    return Truncated<int64_t>(sample + 0.5);
}

double IEffectAU::GetTempo() {
    FW_TRACE();
    Float64 beat, tempo;
    // mTempo keeps the last positive tempo the host gave; it is returned unchanged when the host
    // gives none.
    if (HostTime::BeatAndTempo(mHostCallbacks, &beat, &tempo) && tempo > 0.0) mTempo = tempo;
    return mTempo;
}

void IEffectAU::GetTimeSig(int* numerator, int* denominator) {
    FW_TRACE();
    Float32 num;
    UInt32 den;
    Float64 downBeat;
    // Without the host callback, both outputs are left as the caller set them.
    if (!HostTime::MusicalTime(mHostCallbacks, &num, &den, &downBeat)) return;
    if (numerator) *numerator = Truncated<int>(num);
    if (denominator) *denominator = Truncated<int>(den);
}

// ---- Buses and connections ----

void IEffectAU::SetBlockSize(int blockSize) {
    FW_TRACE();
    // A negative block size sizes the buffers to 0 frames.
    const int64_t frames = std::max(blockSize, 0);
    bool ok = true;
    // Example: 512 frames with 2 inputs and 2 outputs asks for 1024 floats in each scratch buffer
    // and 512 in the spare.
    for (auto [buf, n] : {std::pair<KIT_TypedBuf<float>*, int64_t>{&mInScratchBuf, NInChannels()},
                          {&mOutScratchBuf, NOutChannels()},
                          {&mSpareBuf, 1}}) {
        buf->Resize(frames * n);
        // A smaller block that could not be reallocated keeps the larger one,
        // which holds it as well.
        ok = ok && buf->GetSize() >= frames * n;
        // Every buffer is zeroed over its whole size, including a larger block that was kept.
        if (buf->GetSize() > 0) std::fill_n(buf->Get(), buf->GetSize(), 0.0f);
    }
    // Renders index the scratch buffers by frames: a failed allocation
    // leaves none that the buffers cannot hold.
    mScratchFrames = ok ? static_cast<int>(frames) : 0;
    // The base gets the requested size even when allocation failed.
    IEffectBase::SetBlockSize(blockSize);
}

void IEffectAU::AssessInputConnections() {
    FW_TRACE();
    KIT_Mutex::ScopedLock lock(GetMutex());
    // Every input channel is first marked disconnected, so the channels of buses that are not
    // connected stay that way.
    SetInputChannelConnections(0, NInChannels(), false);
    for (int i = 0; i < mInBuses.GetSize(); ++i) {
        BusChannels* bus = mInBuses.Get(i);
        InputConnection* connection = mInputConnections.Get(i);
        // A bus without a connection record at its index is skipped.
        if (!connection) continue;
        // A fast render proc with its object wins over a bare upstream unit, which wins over a
        // render callback.
        if (connection->mUpstreamRenderProc && connection->mUpstreamObj)
            connection->mConnType = ConnectionKind::DirectFastProc;
        else if (connection->mUpstreamUnit)
            connection->mConnType = ConnectionKind::DirectNoFastProc;
        else if (connection->mCallbackProc)
            connection->mConnType = ConnectionKind::RenderCallback;
        else
            connection->mConnType = ConnectionKind::NotConnected;
        bus->mConnected = connection->mConnType != ConnectionKind::NotConnected;
        if (!bus->mConnected) continue;
        // A connected bus whose host count is negative takes its plug-in channel count.
        if (bus->mNHostChannels < 0) bus->mNHostChannels = bus->mNPlugChannels;
        const int start = bus->mPlugChannelStartIdx;
        // Host channels past the bus's own are pulled but feed no channel
        // (they would reach the next bus's).
        const int n = std::min(bus->mNHostChannels, bus->mNPlugChannels);
        // Example: for a bus on channels 2–3, 1 host channel connects channel 2 and disconnects 3;
        // 3 host channels connect 2–3 only.
        SetInputChannelConnections(start, n, true);
        SetInputChannelConnections(start + n, bus->mNPlugChannels - n, false);
    }
}

void IEffectAU::ResetBusConnections() {
    FW_TRACE();
    // Every bus goes back to unconnected with a host count of -1, and every connection record to
    // its default.
    for (KIT_PtrList<BusChannels>* list : {&mInBuses, &mOutBuses}) {
        for (int i = 0; i < list->GetSize(); ++i) {
            list->Get(i)->mConnected = false;
            list->Get(i)->mNHostChannels = -1;
        }
    }
    for (int i = 0; i < mInputConnections.GetSize(); ++i)
        *mInputConnections.Get(i) = InputConnection();
}
