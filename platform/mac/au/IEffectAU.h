#pragma once
// Audio Unit (version 2) adapter of the plug-in framework: the Component
// Manager entry that opens and closes instances and dispatches every Audio
// Unit selector to them, the buses and input connections, parameters,
// property listeners, render notifications, scheduled parameters, MIDI,
// gestures and host time, and the class-info state and factory presets.
//
// Threads and locks: every selector but open and close holds the plug-in's
// recursive mutex while it works (render on the host's audio thread,
// property and parameter calls on any host thread, the editor on the main
// thread all meet there). Property listeners and render notifications are
// called with the mutex released: a listener may call into another unit that
// is itself waiting for this one (a unit pulling its input from this one
// holds its own mutex while it does), which would otherwise stop both threads
// for good. What a call tells its listeners is noted under the mutex and told
// once the outermost entry has released it.
//
// The members are defined over four files by topic; each group below names
// its file, and the one-line members are defined here.
#include "framework/IEffectBase.h"
#include "platform/mac/au/IEffectInstanceInfo.h"

#include <AudioToolbox/AudioUnitUtilities.h>
#include <AudioUnit/AudioUnit.h>
#include <CoreFoundation/CoreFoundation.h>

class IEffectAU;

// The product's factory: a new plug-in, owned by the caller; null when it
// cannot be built.
using IEffectAUCreateFn = IEffectAU* (*)();

// [host thread] The component entry: selector and arguments in params,
// storage the instance's plug-in (null for open). create builds the plug-in
// on open, one instance at a time; a plug-in that cannot be built (null, or
// an exception from create or the open steps after it) gives memFullErr with
// nothing stored in the instance. Unsupported selectors give
// badComponentSelector, any selector but open without a plug-in
// badComponentInstance. Defined in IEffectAU.cpp.
ComponentResult IEffectAUEntry(ComponentParameters* params, void* storage,
                               IEffectAUCreateFn create);

class IEffectAU : public IEffectBase {
public:
    // One input or output bus of the host.
    struct BusChannels {
        bool mConnected = false;
        int mNHostChannels = -1; // set by the stream format; -1 not set
        int mNPlugChannels = 0;
        int mPlugChannelStartIdx = 0; // first of the bus's plug channels
    };

    // How an input bus is fed, from its connection record.
    enum class ConnectionKind {
        NotConnected = 0,
        DirectFastProc = 1,   // the upstream unit's render proc, called directly
        DirectNoFastProc = 2, // AudioUnitRender on the upstream unit
        RenderCallback = 3,   // the host's render callback
    };

    // Where an input bus's samples come from.
    struct InputConnection {
        void* mUpstreamObj = nullptr; // upstream plug-in, with a fast render proc only
        AudioUnit mUpstreamUnit = nullptr;
        UInt32 mUpstreamBusIdx = 0;
        AURenderCallback mUpstreamRenderProc = nullptr; // the upstream unit's fast render proc
        AURenderCallback mCallbackProc = nullptr;       // the host's render callback
        void* mCallbackRefCon = nullptr;
        ConnectionKind mConnType = ConnectionKind::NotConnected;
    };

    struct PropertyListener {
        AudioUnitPropertyID mPropID;
        AudioUnitPropertyListenerProc mListenerProc;
        void* mProcArgs;
        // Registration order, unique in the unit (records are appended, so a
        // list is in this order); a round of calls walks by it.
        uint64_t mSerial = 0;
        // Notices for this listener noted past the pending array, told when
        // the entry ends: the order of the first of them (rounds are told in
        // this order) and one bit per scope, scopes from 31 on sharing bit 31
        // with the first such scope kept in mOverflowHighScope.
        uint64_t mOverflowOrder = 0;
        uint32_t mOverflowScopes = 0;
        AudioUnitScope mOverflowHighScope = 0;
    };

    struct RenderNotify {
        AURenderCallback mFunc;
        void* mUserData;
        uint64_t mSerial = 0; // as PropertyListener's
    };

    // [main thread] The IEffectBase arguments (API: Audio Unit) and the
    // factory's instance info. Builds the buses: an effect gets one input
    // bus ("input"), or two with side-chain channels ("main input", "aux
    // input"), and one output bus ("output"); an instrument one output bus
    // per two channels ("output 1" ...). Then assesses the input connections
    // and sets the block size to 1024. Throws std::bad_alloc, having freed
    // what it built, when memory runs out for the names, a bus or a
    // connection record (IEffectAUEntry turns that into memFullErr).
    // Construction, destruction and Dispatch: IEffectAU.cpp.
    IEffectAU(const IEffectInstanceInfo& instanceInfo, int nParams, const char* channelIOStr,
              int nPresets, const char* effectName, const char* productName, const char* mfrName,
              int32_t version, int32_t uniqueID, int32_t mfrID, int latency, bool plugDoesMidi,
              bool plugDoesChunks, bool plugIsInstrument);
    ~IEffectAU() override;

    // [host thread] One selector, under the plug-in mutex; see IEffectAUEntry.
    ComponentResult Dispatch(ComponentParameters* params);
    // The Component Manager instance stored on open; null before.
    ComponentInstance GetComponentInstance() const { return mCI; }
    void SetComponentInstance(ComponentInstance instance) { mCI = instance; }

    // ---- IEffectBase host operations (IEffectAU.cpp) ----

    // [GUI thread] One AUEventListenerNotify each: begin gesture, value
    // change, end gesture for the parameter (global scope, element 0).
    void BeginInformHostOfParamChange(int idx) override;
    void InformHostOfParamChange(int idx, double normalizedValue) override;
    void EndInformHostOfParamChange(int idx) override;
    // Tells the PresentPreset listeners.
    void InformHostOfProgramChange() override;
    // [audio thread] Host time from the host's callbacks (none: defaults).
    int64_t GetSamplePos() override;
    double GetTempo() override;
    void GetTimeSig(int* numerator, int* denominator) override;
    void GetTime(ITimeInfo* timeInfo) override;
    void ResizeGraphics(int w, int h) override;
    void PrepareGUIResize() override {}
    bool IsRenderingOffline() override { return mIsOffline; }
    // Stores the latency, then tells the Latency listeners when it changed.
    void SetLatency(int samples) override;
    bool SendMidiMsg(IMidiMsg* msg) override { return false; }
    // Identifies the host (GetHost), then OnHostIdentified.
    void HostSpecificInit() override;
    // Identifies the host from the main bundle's identifier the first time.
    int GetHost() override;
    // [host thread] may allocate: zeroed float scratch for blockSize frames
    // per channel and a spare block, then the base's buffers. A failed
    // allocation leaves every render of one frame or more refused.
    void SetBlockSize(int blockSize) override;

    // ---- Parameters, as the host calls them (IEffectAU.cpp) ----

    // [any thread] 0, or -10879 for a scope other than global, -10878 for an
    // index outside the list, paramErr for a null value.
    static ComponentResult GetParamProc(void* plug, AudioUnitParameterID idx, AudioUnitScope scope,
                                        AudioUnitElement element, AudioUnitParameterValue* value);
    // [any thread] The value clamped into the parameter's range, the editor
    // told, then OnParamChange. As GetParamProc, and -10851 for NaN.
    static ComponentResult SetParamProc(void* plug, AudioUnitParameterID idx, AudioUnitScope scope,
                                        AudioUnitElement element, AudioUnitParameterValue value);

    // ---- Properties (IEffectAUProperties.cpp) ----

    // Host sample rates the unit accepts, in Hz (SampleRate and StreamFormat
    // refuse others).
    static constexpr double kMinSampleRate = 8000.0;
    static constexpr double kMaxSampleRate = 768000.0;
    static bool IsSupportedSampleRate(double rate) {
        return rate >= kMinSampleRate && rate <= kMaxSampleRate; // false for NaN
    }
    // [any thread] 32-bit float linear PCM of nChannels channels at
    // sampleRate Hz, packed, one frame per packet. Interleaved: one buffer of
    // all channels (4 * nChannels bytes a frame); else one buffer a channel
    // (4 bytes a frame), the only layout the render reads and writes.
    static void FillStreamDescription(AudioStreamBasicDescription* description, double sampleRate,
                                      int nChannels, bool interleaved);

    // [host thread] A property's size and writability, and its value when
    // data is not null. *dataSize holds the capacity of data on entry (read
    // only when data is given) and the property's size on return; a capacity
    // below that size gives -10851 with nothing written. Properties that
    // hand out CF objects hand over one reference to the caller.
    ComponentResult GetProperty(AudioUnitPropertyID propID, AudioUnitScope scope,
                                AudioUnitElement element, UInt32* dataSize, Boolean* writable,
                                void* data);
    // [host thread] Tells the property's listeners (with no unit mutex held
    // when the caller holds none), then applies dataSize bytes at data under
    // the mutex; -10851 when data is null or shorter than the property's
    // record, or holds a value the unit refuses; -10863
    // (kAudioUnitErr_CannotDoInCurrentContext) for MaximumFramesPerSlice,
    // StreamFormat and SampleRate while the unit pulls its input. A refused
    // value changes nothing.
    ComponentResult SetProperty(AudioUnitPropertyID propID, AudioUnitScope scope,
                                AudioUnitElement element, UInt32 dataSize, const void* data);
    // [host thread] Global scope: output bus element; input or output scope:
    // that bus. Null for an element past the list or another scope.
    BusChannels* GetBus(AudioUnitScope scope, AudioUnitElement element);
    // [host thread] Would nChannels on the bus make a legal channel pair with the other
    // buses (the opposite side counted only once initialised)?
    bool CheckStreamFormatIO(AudioUnitScope scope, AudioUnitElement element, int nChannels) const;

    // ---- Render (IEffectAURender.cpp) ----

    // [audio thread] no allocation; takes only the plug-in mutex, and calls
    // the render notifications with it released. The
    // AURenderCallback-shaped render function, also handed out through the
    // FastDispatch property. Pulls the inputs once per time stamp (the
    // first render after a reset or initialise always pulls), processes
    // when the last connected output bus is rendered and fills the host's
    // buffers (null ones are pointed at the unit's own storage). -10851, with
    // nothing done and no notification, for a time stamp without a sample
    // time, an output bus out of range, more frames than the maximum frames
    // per slice, a host buffer of the bus's channels shorter than nFrames
    // floats or an input bus of more than kMaxBusChannels host channels;
    // an upstream failure returns its status with the output untouched, and
    // an upstream buffer missing from its list or short of nFrames feeds
    // silence.
    static OSStatus RenderProc(void* plug, AudioUnitRenderActionFlags* flags,
                               const AudioTimeStamp* timeStamp, UInt32 outputBusIdx, UInt32 nFrames,
                               AudioBufferList* bufferList);
    static constexpr int kMaxBusChannels = 128;

    // ---- Connections and property listeners (IEffectAU.cpp) ----

    // [host thread] Recomputes every input bus's connection kind and the
    // plug-in's input channel connections.
    void AssessInputConnections();
    // Every bus unconnected with no host channel count, every connection cleared.
    void ResetBusConnections();
    // [any thread] no allocation. Calls each listener of propID, in order,
    // with scope and element 0. Inside a selector or render of this unit the
    // call is noted and made once the entry has released the mutex (in the
    // order of the notices, however many one entry notes); else the
    // listeners are called at once, each copied under the mutex and called
    // without this call holding it.
    void NotifyPropertyListeners(AudioUnitPropertyID propID, AudioUnitScope scope);

    // ---- Read-only views of the unit's records (defined here) ----

    int NInBuses() const { return mInBuses.GetSize(); }
    int NOutBuses() const { return mOutBuses.GetSize(); }
    // Null when out of range.
    const BusChannels* GetInBus(int i) const { return mInBuses.Get(i); }
    const BusChannels* GetOutBus(int i) const { return mOutBuses.Get(i); }
    const InputConnection* GetInputConnection(int i) const { return mInputConnections.Get(i); }
    int NPropertyListeners() const { return mPropertyListeners.GetSize(); }
    int NRenderNotify() const { return mRenderNotify.GetSize(); }
    bool IsInitialized() const { return mActive; }
    const char* GetBundleID() const { return mBundleID.Get(); }
    const char* GetCocoaViewFactoryClassName() const { return mCocoaViewClass.Get(); }

    // ---- Class-info state and factory presets (IEffectAUState.cpp) ----

    // [host thread] A new six-key dictionary the caller owns ("version",
    // "type", "subtype", "manufacturer", "name", "data") and 0, or the
    // component-info status (then *state is null).
    ComponentResult GetState(CFDictionaryRef* state);
    // [host thread] 0, or -10851 with nothing changed (values, current
    // preset, preset slots) for a dictionary that lacks a key, holds one of
    // the wrong type, belongs to another component, has "data" shorter than
    // the parameters' values or that UnserializeState cannot read. An
    // accepted one restores the named preset, then reads "data" over it.
    ComponentResult SetState(CFDictionaryRef state);
    // [host thread] A new array the caller owns of one AUPreset record per
    // preset {index, name}, each released with the array; -4960 when the
    // array cannot be made.
    ComponentResult GetFactoryPresets(CFArrayRef* presets);

protected:
    // -- Helpers of IEffectAU.cpp --

    // Selector handlers, under the mutex.
    ComponentResult DispatchAudioUnit(ComponentParameters* params);
    bool CheckLegalIO() const;
    // Sum of the host channel counts >= 0 of every bus but skip; -1 when no
    // bus had a count.
    static int SumHostChannels(const KIT_PtrList<BusChannels>& buses, int skip = -1);
    void AddPropertyListener(AudioUnitPropertyID propID, AudioUnitPropertyListenerProc proc,
                             void* userData);
    // matchUserData false: the first listener of propID and proc.
    void RemovePropertyListener(AudioUnitPropertyID propID, AudioUnitPropertyListenerProc proc,
                                bool matchUserData, void* userData);
    ComponentResult ScheduleParameters(const AudioUnitParameterEvent* events, UInt32 count);
    // [any thread] Posts one event of type to the host's event listeners for
    // parameter paramID in scope (element 0) of this instance.
    void SendAUEvent(AudioUnitEventType type, AudioUnitParameterID paramID, AudioUnitScope scope);

    // -- Helpers of IEffectAUProperties.cpp --

    // Property handlers, each given a checked record (GetProperty and
    // SetProperty check sizes first).
    ComponentResult GetParameterInfo(AudioUnitElement element, AudioUnitParameterInfo* info);
    ComponentResult GetParameterValueStrings(AudioUnitElement element, CFArrayRef* strings);
    ComponentResult GetElementName(AudioUnitScope scope, AudioUnitElement element,
                                   CFStringRef* name);
    ComponentResult GetCocoaViewInfo(AudioUnitCocoaViewInfo* info);
    ComponentResult GetParameterText(AudioUnitPropertyID propID, void* data);
    ComponentResult GetValueFromString(AudioUnitParameterValueFromString* request);
    // SetProperty's work once its listeners have been told, under the mutex.
    ComponentResult ApplyProperty(AudioUnitPropertyID propID, AudioUnitScope scope,
                                  AudioUnitElement element, UInt32 dataSize, const void* data);
    ComponentResult SetStreamFormat(AudioUnitScope scope, AudioUnitElement element,
                                    const AudioStreamBasicDescription& format);
    ComponentResult MakeConnection(const AudioUnitConnection& connection);
    ComponentResult SetSampleRateProperty(double rate);
    // Refuses, with the previous size and buffers kept, a size whose buffers
    // cannot be allocated.
    ComponentResult SetMaxFramesProperty(UInt32 frames);
    // The 1-based position of group in the clump list, appended when new;
    // 0 when it cannot be added.
    UInt32 ClumpIDOf(const char* group);

    // -- Helpers of IEffectAURender.cpp --

    // The output spare buffer, zeroed for nFrames; it stands in for host
    // buffers past a bus's channels.
    float* ZeroedSpare(UInt32 nFrames);
    // Render steps, under the mutex: are the arguments and the unit fit for
    // a render; pulls the inputs once per time stamp, attaches the bus and
    // processes once the last connected bus is attached (0 or the first
    // upstream failure).
    bool CanRender(const AudioTimeStamp* timeStamp, UInt32 outputBusIdx, UInt32 nFrames,
                   const AudioBufferList* bufferList) const;
    OSStatus RenderBus(const AudioTimeStamp* timeStamp, UInt32 outputBusIdx, UInt32 nFrames,
                       AudioBufferList* bufferList);
    // Pulls every connected input bus (0 or the first upstream failure) and
    // connects and attaches the output bus's buffers.
    OSStatus PullInputs(const AudioTimeStamp* timeStamp, UInt32 nFrames);
    void AttachOutputBus(int busIdx, UInt32 nFrames, AudioBufferList* bufferList);
    // [audio thread] no allocation. Calls each render notification
    // registered before serial end (and still registered at its turn) once,
    // with what as its action flags, none of them with the mutex held by
    // this call.
    void SendRenderNotify(AudioUnitRenderActionFlags what, uint64_t end,
                          const AudioTimeStamp* timeStamp, UInt32 busIdx, UInt32 nFrames,
                          AudioBufferList* bufferList);

    // Set by the HostCallbacks property; every callback may be null.
    void SetHostCallbacks(const HostCallbackInfo& callbacks) { mHostCallbacks = callbacks; }

private:
    // Defined in IEffectAU.cpp.
    struct HostTime;
    // Defined in IEffectAUEntryLock.h (the entry files share it).
    class EntryLock;

    // A property change noted inside an entry, told when it ends.
    struct PendingNotice {
        AudioUnitPropertyID mPropID;
        AudioUnitScope mScope;
    };
    // Distinct notices one entry notes in order (Latency, PresentPreset,
    // StreamFormat ... ); past that they are marked on the listeners'
    // records (PropertyListener).
    static constexpr int kMaxPendingNotices = 8;

    // -- Helpers of IEffectAU.cpp --

    // Calls the listeners of propID now, none of them with the mutex held by
    // this call: each registered when the call began and still registered at
    // its turn, once.
    void CallPropertyListeners(AudioUnitPropertyID propID, AudioUnitScope scope);
    // Under the mutex: marks the notice on every listener of propID, past the
    // pending array.
    void MarkOverflowedNotice(AudioUnitPropertyID propID, AudioUnitScope scope);
    // Tells the listeners their marked notices, in the order noted, none of
    // them with the mutex held by this call.
    void CallOverflowedListeners();
    // The first record of list after serial `after` and before serial end
    // that accepts; null when none. Under the mutex.
    template <class Record, class Accept>
    static Record* NextRecord(const KIT_PtrList<Record>& list, uint64_t after, uint64_t end,
                              Accept accept) {
        for (int i = 0; i < list.GetSize(); ++i) {
            Record* record = list.Get(i);
            if (record->mSerial >= end) break;
            if (record->mSerial > after && accept(*record)) return record;
        }
        return nullptr;
    }

    // Constructor steps: copies the instance info's names and builds the
    // buses and input connection records; throws std::bad_alloc when any of
    // them cannot be stored (the caller frees what was built).
    void BuildBuses(const IEffectInstanceInfo& instanceInfo, bool plugIsInstrument);
    // Deletes the records of every list the adapter owns.
    void FreeRecords();

    KIT_String mBundleID;
    KIT_String mCocoaViewClass;
    char mParamDisplayStr[32] = {};
    ComponentInstance mCI = nullptr;
    bool mActive = false;
    bool mIsOffline = false;
    double mLastRenderSampleTime = -1.0;
    double mTempo = 120.0;
    HostCallbackInfo mHostCallbacks = {};
    KIT_TypedBuf<float> mInScratchBuf;
    KIT_TypedBuf<float> mOutScratchBuf;
    // One block of floats: host buffers past a bus's channels point here.
    KIT_TypedBuf<float> mSpareBuf;
    // The frames every scratch buffer holds (below the block size only when
    // an allocation failed).
    int mScratchFrames = 0;
    // Set while the inputs are pulled: a pull that comes back into this unit
    // is a connection cycle and is refused, and so is a change of the frames,
    // formats or rate that the buffers being filled are sized by.
    bool mPulling = false;
    // Entries of this unit under way on the thread holding the mutex, and the
    // notices they noted; both guarded by the mutex.
    int mEntryDepth = 0;
    int mNPendingNotices = 0;
    PendingNotice mPendingNotices[kMaxPendingNotices] = {};
    // Set when an entry marked a notice on the listeners' records; the
    // order given to the last one marked.
    bool mNoticesOverflowed = false;
    uint64_t mOverflowOrder = 0;
    // The serial the next listener or render notification gets (from 1).
    uint64_t mNextSerial = 1;
    // Parameter group names in the order the host first saw them (clumps).
    KIT_PtrList<KIT_String> mClumpNames;
    KIT_PtrList<RenderNotify> mRenderNotify;
    KIT_PtrList<BusChannels> mInBuses;
    KIT_PtrList<BusChannels> mOutBuses;
    KIT_PtrList<InputConnection> mInputConnections;
    KIT_PtrList<PropertyListener> mPropertyListeners;
};
