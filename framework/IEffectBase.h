#pragma once
// Platform-neutral root of every plug-in object: identity, channel
// configurations, parameters and presets, host identity and transport, the
// per-channel buffers between the host's float blocks and the double blocks
// the processing works on, the editor's graphics context and the plug-in
// mutex. The host adapter derives from it and supplies the pure virtuals.
//
// Threads: the adapter calls everything under the plug-in mutex (recursive),
// render blocks on the audio thread and the rest from host threads;
// SetParameterFromGUI, AttachGraphics and the state calls take the mutex
// themselves.
//
// The members are defined over four files by topic; each group below names
// its file, and the one-line members are defined here.
#include "framework/ByteChunk.h"
#include "framework/IParam.h"
#include "framework/IPreset.h"
#include "framework/ITimeInfo.h"
#include "framework/KIT_Mutex.h"
#include "framework/KIT_PtrList.h"
#include "framework/LookUpHost.h"
#include "toolkit/KIT_String.h"
#include "toolkit/KIT_TypedBuf.h"

#include <cstdint>

class IGraphics;
class NChanDelayLine;
struct IMidiMsg;
struct ISysEx;

class IEffectBase {
public:
    enum EAPI { kAPIVST2 = 0, kAPIVST3 = 1, kAPIAU = 2, kAPIRTAS = 3, kAPIAAX = 4, kAPISA = 5 };
    // mHost before the adapter has identified the host (LookUpHost gives the
    // EHost ids, 0 for a host it does not know).
    static constexpr int kHostUninit = -1;
    static constexpr int kNameSize = 128; // effect, product and maker names with the NUL

    // One accepted channel configuration.
    struct ChannelIO {
        int32_t mIn;        // main plus side-chain inputs
        int32_t mOut;       // outputs
        int32_t mSideChain; // side-chain inputs (the last mSideChain of mIn)
    };

    // Invariant for both channel records: mSlot points at this channel's entry
    // of the pointer array. Every attach and SetBlockSize point that entry at
    // mScratch's data (null while the block size is 0); ProcessDoubleReplacing
    // may re-point or clear entries until the next attach.
    struct InChannel {
        bool mConnected = false;
        double** mSlot = nullptr;
        KIT_TypedBuf<double> mScratch; // block size doubles
        KIT_String mLabel;
        bool mDuplicatedSideChain = false; // the host feeds the main input here
    };

    struct OutChannel {
        bool mConnected = false;
        double** mSlot = nullptr;
        float* mHostOutput = nullptr; // the host's buffer of this block, else null
        KIT_TypedBuf<double> mScratch;
        KIT_String mLabel;
    };

    // channelIOStr: configurations "in-out-sc" separated by blanks, e.g.
    // "1-1-0 2-2-0" (null: none). Names are cut to kNameSize - 1 bytes.
    // version: 0xMMMMmmbb. plugDoesMidi is stored only. Throws
    // std::bad_alloc, having freed what it built, when memory runs out: a
    // plug-in is built whole or not at all. Construction and destruction:
    // IEffectBase.cpp.
    IEffectBase(int nParams, const char* channelIOStr, int nPresets, const char* effectName,
                const char* productName, const char* mfrName, int32_t version, int32_t uniqueID,
                int32_t mfrID, int latency, bool plugDoesMidi, bool plugDoesChunks,
                bool plugIsInstrument, int plugAPI);
    virtual ~IEffectBase();
    IEffectBase(const IEffectBase&) = delete;
    IEffectBase& operator=(const IEffectBase&) = delete;

    // ---- Virtual operations, in slot order (IEffectBase.cpp) ----
    // The state operations are defined in IEffectBasePresets.cpp, as marked
    // beside them; their place here is their slot, so they stay in it.

    // [host thread] rebuild the processing state; the default only takes the mutex.
    virtual void Reset();
    // [host or GUI thread] parameter idx changed; the default only takes the mutex.
    virtual void OnParamChange(int idx);
    // [audio thread] no allocation. inputs: NInChannels() pointers, outputs:
    // NOutChannels() pointers, nFrames doubles each (null entries skipped).
    // The default copies input i to output i and zeroes outputs without input.
    virtual void ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames);
    // [main thread] editor notifications; the defaults do nothing.
    virtual void OnGUIOpen() {}
    virtual void OnGUIClose() {}
    virtual void OnIdle() {}
    // [host thread] the default only takes the mutex.
    virtual void OnActivate(bool active);
    // [audio thread] the default passes the message on to SendMidiMsg.
    virtual void ProcessMidiMsg(IMidiMsg* msg);
    // [audio thread] the default ignores the message.
    virtual void ProcessSysEx(ISysEx* msg) {}
    // [host thread] Writes the empty name into name (nameSize bytes) and returns false.
    virtual bool MidiNoteName(int noteNumber, char* name, int nameSize);
    // [host thread] the default writes SerializeParams' chunk (IEffectBasePresets.cpp).
    virtual bool SerializeState(ByteChunk* chunk);
    // [host thread] returns the position after the state, -1 for a truncated
    // chunk (IEffectBasePresets.cpp).
    virtual int UnserializeState(ByteChunk* chunk, int startPos);
    // [host thread] state: one double per parameter from index startPos on.
    // True when every value equals the parameter's in single precision (within
    // 1e-5); true with no parameters; false for a null state or startPos < 0
    // when there are parameters (IEffectBasePresets.cpp).
    virtual bool CompareState(const double* state, int startPos);
    // [main thread] the default does nothing.
    virtual void OnWindowResize() {}
    // A yes-or-no question a derived class may answer; nothing here asks it.
    // The default answers no.
    virtual bool OnQuery() { return false; }
    // [host thread] after mHost is known; the default does nothing.
    virtual void OnHostIdentified() {}
    // A notice a derived class may take; nothing here sends it. The default
    // does nothing.
    virtual void OnNotice() {}
    // [main thread] host adapter operation.
    virtual void PrepareGUIResize() = 0;
    // [GUI thread] under the mutex: the parameter's SetNormalized, the host's
    // change notice, then OnParamChange. normalizedValue is clamped to
    // 0..1 first; NaN is refused (nothing changes). Host adapters clamp
    // the same way.
    virtual void SetParameterFromGUI(int idx, double normalizedValue);
    // [GUI or host thread] host adapter operations: tell the host about a
    // parameter gesture (normalizedValue in [0, 1]) or a program change.
    virtual void BeginInformHostOfParamChange(int idx) = 0;
    virtual void InformHostOfParamChange(int idx, double normalizedValue) = 0;
    virtual void EndInformHostOfParamChange(int idx) = 0;
    virtual void InformHostOfProgramChange() = 0;
    // [any thread] the default reports real-time rendering.
    virtual bool IsRenderingOffline() { return false; }
    // [audio thread] no allocation. Host transport: position in samples,
    // tempo in beats per minute, time signature.
    virtual int64_t GetSamplePos() = 0;
    virtual double GetTempo() = 0;
    virtual void GetTimeSig(int* numerator, int* denominator) = 0;
    // [audio thread] no allocation. Fills what the host reports; the caller
    // has set the defaults.
    virtual void GetTime(ITimeInfo* timeInfo) = 0;
    // [any thread] kHostUninit until the adapter has identified the host.
    virtual int GetHost() { return mHost; }
    virtual int GetAPI() { return mAPI; }
    // [main thread] host adapter operation: editor size in pixels.
    virtual void ResizeGraphics(int w, int h) = 0;
    // [host thread] the default does nothing.
    virtual void HostSpecificInit() {}
    // [main thread] under the mutex, before a window shows the context.
    // Hands every parameter's value to the context's controls,
    // which apply it at once (so it becomes their default while they have
    // none), prepares its draw bitmaps and takes
    // ownership of it (null: nothing); a context attached before is deleted,
    // and so is this one by the destructor.
    virtual void AttachGraphics(IGraphics* graphics);
    // [host thread] latency in samples; a delay line, when there is one, is
    // resized to it and silenced.
    virtual void SetLatency(int samples);
    // [audio thread] host adapter operation; false when the message was not
    // sent (the SysEx default sends nothing).
    virtual bool SendMidiMsg(IMidiMsg* msg) = 0;
    virtual bool SendSysEx(ISysEx* msg) { return false; }
    // [audio thread] SendMidiMsg for each of the count messages in order;
    // true only when every call was (true for none).
    bool SendMidiMsgs(IMidiMsg* msgs, int count);
    // [host thread] under the mutex: hands every parameter's value to the
    // attached context's controls (nothing without a context).
    virtual void RedrawParamControls();
    // A second notice like OnNotice; nothing here sends it. The default does
    // nothing.
    virtual void OnLateNotice() {}
    // [host thread] after the host replaced the presets; the default does nothing.
    virtual void PresetsChangedByHost() {}
    // [host thread] may allocate: resizes and zeroes every channel's scratch
    // buffer to blockSize doubles (nothing when unchanged).
    virtual void SetBlockSize(int blockSize);

    // ---- Identity and configuration [any thread; setters: host thread] (IEffectBase.cpp) ----

    const char* GetEffectName() const { return mEffectName; }
    const char* GetProductName() const { return mProductName; }
    const char* GetMfrName() const { return mMfrName; }
    int32_t GetUniqueID() const { return mUniqueID; }
    int32_t GetMfrID() const { return mMfrID; }
    // The packed version, or major * 10000 + minor * 100 + patch when decimal.
    int32_t GetEffectVersion(bool decimal) const;
    // "vMAJOR.MINOR.PATCH" into out (outSize bytes with the NUL).
    void GetEffectVersionStr(char* out, int outSize) const;
    int GetHostVersion() const { return mHostVersion; }
    // [host thread] Identifies the host by its name (LookUpHost; null or
    // unknown gives 0) and stores its packed version.
    void SetHost(const char* hostName, int32_t version);
    bool DoesStateChunks() const { return mStateChunks; }
    bool IsInstrument() const { return mIsInstrument; }
    bool DoesMidi() const { return mDoesMidi; }
    bool IsBypassed() const { return mBypassed; }
    void SetBypassed(bool bypassed) { mBypassed = bypassed; }

    // True when some configuration matches; a negative count matches any.
    // nIn counts main plus side-chain inputs.
    bool LegalIO(int nIn, int nOut) const;
    int NChannelIO() const { return mChannelIO.GetSize(); }
    // Null when idx is out of range.
    const ChannelIO* GetChannelIO(int idx) const { return mChannelIO.Get(idx); }

    double GetSampleRate() const { return mSampleRate; }
    void SetSampleRate(double sampleRate) { mSampleRate = sampleRate; }
    int GetBlockSize() const { return mBlockSize; }
    int GetLatency() const { return mLatency; }
    uint32_t GetTailSize() const { return mTailSize; }
    void SetTailSize(uint32_t samples) { mTailSize = samples; }
    KIT_Mutex* GetMutex() { return &mMutex; }
    IGraphics* GetGUI() const { return mGraphics; }
    // [main thread] Has the context resized to w x h (PrepareGUIResize
    // first); nothing without a context or when it already has that size.
    void ResizeGUI(int w, int h);
    // True at construction; the GUI construction helper clears it during a
    // resize and sets it after (GUIHelper9::ResizeGUI). Read by nothing.
    bool GetGUIResize() const { return mGUIResize; }
    void SetGUIResize(bool resize) { mGUIResize = resize; }
    // Null: no delay line (nothing here creates one). Takes ownership; a
    // replaced one is deleted.
    NChanDelayLine* GetDelayLine() const { return mDelay; }
    void SetDelayLine(NChanDelayLine* delay);
    double GetLastSamplePos() const { return mLastSamplePos; }
    void SetLastSamplePos(double pos) { mLastSamplePos = pos; }
    // Milliseconds of the clock at construction or at the last
    // ElapsedSinceTimeStamp that renewed it.
    uint64_t GetLastTimeStampMs() const { return mLastTimeStampMs; }
    // True, renewing the stamp, when more than ms milliseconds passed since it.
    bool ElapsedSinceTimeStamp(uint64_t ms);
    // Parameter group names (not owned); nothing fills the list here.
    const KIT_PtrList<const char>& GetParamGroups() const { return mParamGroups; }

    // ---- Parameters [host or GUI thread] (IEffectBase.cpp) ----

    int NParams() const { return mParams.GetSize(); }
    // Null when idx is out of range.
    IParam* GetParam(int idx) const { return mParams.Get(idx); }
    // OnParamChange for every parameter in index order.
    void OnParamReset();

    // ---- Channels and buffers, host adapter under the mutex (IEffectBase.cpp) ----

    int NInChannels() const { return mInChannels.GetSize(); }
    int NOutChannels() const { return mOutChannels.GetSize(); }
    int NSideChainChannels() const { return mSideChainChannels; }
    // i exists, is connected and is not a duplicated side-chain.
    bool IsInputChannelConnected(int i) const;
    bool IsOutputChannelConnected(int i) const;
    // Channels first .. first + count - 1 that exist; a disconnected channel's
    // slot points back at its scratch buffer, and a disconnected output
    // forgets its host buffer.
    void SetInputChannelConnections(int first, int count, bool connected);
    void SetOutputChannelConnections(int first, int count, bool connected);

    // [audio thread] no allocation. Converts the next host buffer into each
    // connected channel of the range; hostInputs holds one pointer per
    // connected channel of the range (null pointers give silence). nFrames is
    // clamped into [0, block size].
    void AttachInputBuffers(int first, int count, float** hostInputs, int nFrames);
    // [audio thread] no allocation. Takes the next host pointer as the host
    // output of each connected channel of the range, for the next
    // ProcessBuffers or PassThroughBuffers only (an output not attached for a
    // block is not written).
    void AttachOutputBuffers(int first, int count, float** hostOutputs);
    // [audio thread] no allocation. ProcessDoubleReplacing over the pointer
    // arrays, then each connected output to its host buffer. nFrames is
    // clamped into [0, block size]; unconnected outputs are not written.
    void ProcessBuffers(int nFrames);
    // [audio thread] no allocation. Bypass: each connected output gets input i
    // when that is connected, else input 0 when connected, else silence.
    void PassThroughBuffers(int nFrames);

    // Labels "main input", "sc input" and "output" for the buses present.
    void SetChannelLabels();
    // Bus 0 or 1 only.
    void SetInputBusLabel(int bus, const char* label);
    // Any bus >= 0.
    void SetOutputBusLabel(int bus, const char* label);
    // Null when the bus has no label.
    const KIT_String* GetInputBusLabel(int bus) const { return mInBusLabels.Get(bus); }
    const KIT_String* GetOutputBusLabel(int bus) const { return mOutBusLabels.Get(bus); }
    int NInputBusLabels() const { return mInBusLabels.GetSize(); }
    int NOutputBusLabels() const { return mOutBusLabels.GetSize(); }

    // [audio thread] asks GetTime and calls Reset on the stopped-to-running edge.
    void UpdateTransportState();
    // [audio thread] only for host id kHostLogic: marks side-chain channels
    // whose samples equal the main input's as not connected.
    void DetectDuplicatedSideChain(int nFrames);

    // ---- State and presets [host thread, under the plug-in mutex] (IEffectBasePresets.cpp) ----

    // Every parameter's value as a double, in index order.
    bool SerializeParams(ByteChunk* chunk);
    // Restores the values from startPos on, each clamped into its range; a
    // parameter the chunk is too short for, or whose stored value is not a
    // number, keeps its value. Calls OnParamChange for every parameter.
    // Returns the position after the values, -1 when the chunk was too short.
    int UnserializeParams(ByteChunk* chunk, int startPos);

    int NPresets() const { return mPresets.GetSize(); }
    int GetCurrentPresetIdx() const { return mCurrentPresetIdx; }
    // Null when idx is out of range.
    const IPreset* GetPreset(int idx) const { return mPresets.Get(idx); }
    // "" when idx is out of range.
    const char* GetPresetName(int idx) const;
    // Fills the first count uninitialised slots with the current state, named
    // name ("Empty" for null); stops at a slot the state cannot be written
    // into, which stays uninitialised.
    void MakeDefaultPreset(const char* name, int count);
    // The same for every uninitialised slot, each named "Empty".
    void MakeDefaultPresets();
    // Deletes every uninitialised slot, keeping the order of the rest.
    void PruneUninitializedPresets();
    // An uninitialised slot captures the current state under a new user
    // preset name (on failure it stays uninitialised and unnamed); an
    // initialised one is restored. False for a bad index or failure.
    bool RestorePreset(int idx);
    // The first slot whose name equals name exactly; false for null or "".
    bool RestorePresetByName(const char* name);
    // The current slot takes the current state, and name when not null or "".
    void ModifyCurrentPreset(const char* name);
    // Per slot: name string, initialised byte, the state when initialised.
    bool SerializePresets(ByteChunk* chunk);
    int UnserializePresets(ByteChunk* chunk, int startPos);

    // ---- Program (.fxp) and bank (.fxb) files [main thread] (IEffectBasePresetFiles.cpp) ----
    // Chunk form when DoesStateChunks(): the state (program) or every preset
    // (bank) as an opaque chunk; else parameter form: each parameter's
    // normalised value as a big-endian float, a bank holding one program
    // record per preset.

    // The whole file written in one call; false for a null or empty path or
    // when the file cannot be written.
    bool SaveProgramAsFXP(const char* path);
    bool SaveBankAsFXB(const char* path);
    // A program (or bank record) saved by a version with another number of
    // parameters loads: the parameters both have take its values, the others
    // keep theirs. False, with nothing changed, for a file that cannot be
    // read, belongs to another plug-in or form, or is malformed (truncated,
    // a negative count, fewer values than its count, a preset count above
    // NPresets(), a chunk size beyond the file, a chunk the state cannot be
    // restored from unless it is an older version's shorter state of one
    // value per parameter it had, a value that is not a number). Files above
    // kMaxFxFileBytes are refused unread.
    bool LoadProgramFromFXP(const char* path);
    bool LoadBankFromFXB(const char* path);
    static constexpr int kMaxFxFileBytes = 64 << 20;

    // The same for files in memory: Write* append the file's bytes to out
    // (false, out as it was, when it cannot grow); Read* apply size bytes at
    // data.
    bool WriteProgram(ByteChunk* out);
    bool WriteBank(ByteChunk* out);
    bool ReadProgram(const uint8_t* data, int size);
    bool ReadBank(const uint8_t* data, int size);

    // ---- Factory presets as source text [main thread] (IEffectBasePresetSource.cpp) ----
    // A development aid.

    // Writes one MakePresetFromNamedParams call with the current values;
    // paramNames: the source name of each parameter (null entries give the
    // index). False when path or paramNames is null or the file cannot be
    // written.
    bool DumpPresetSrcCode(const char* path, const char** paramNames);
    // One MakePresetFromBlob call with the current preset's chunk; false when
    // its text is longer than kMaxBlobText characters.
    bool DumpPresetBlob(const char* path);
    // One MakePresetFromBlob call per initialised preset, under its name.
    bool DumpBankBlob(const char* path);
    static constexpr int kMaxBlobText = 2055;

    // Each fills the next uninitialised preset slot, named name, and marks it
    // initialised; false (nothing changed) when there is no free slot or the
    // input is bad. The current parameter values are left as they were.
    // Values for MakePreset (one per parameter, in index order) and
    // MakePresetFromNamedParams (nParamsNamed pairs of an int index and a
    // value; the other parameters take their current values) are passed as
    // int for bool, int and enum parameters and as double for double
    // parameters, as DumpPresetSrcCode writes them; each is clamped into the
    // parameter's range.
    bool MakePreset(const char* name, ...);
    bool MakePresetFromNamedParams(const char* name, int nParamsNamed, ...);
    // A copy of the state chunk as the preset's chunk.
    bool MakePresetFromChunk(const char* name, const ByteChunk* chunk);
    // blob: Base64 text of exactly sizeOfChunk bytes.
    bool MakePresetFromBlob(const char* name, const char* blob, int sizeOfChunk);

protected:
    // The host's identity; the host adapter sets it once it knows the host.
    int mHost = kHostUninit;
    int mHostVersion = 0;

private:
    // -- Helpers of IEffectBase.cpp --

    // Deletes everything the plug-in owns (the destructor's work, also done
    // by a constructor that fails).
    void FreeOwned();
    // Throws std::bad_alloc when a configuration cannot be stored.
    void ParseChannelIO(const char* channelIOStr, int* maxIn, int* maxOut, int* maxSideChain);
    // Points every channel's slot at its scratch buffer.
    void ResetSlots();
    // Clamps nFrames into [0, block size].
    int ClampFrames(int nFrames) const;
    // Converts an output channel's block to its host buffer.
    // The host buffer is forgotten afterwards.
    static void WriteHostOutput(OutChannel& channel, int nFrames);

    // -- Helpers of IEffectBasePresets.cpp --

    // "user preset N", N one above the number of slots already so named.
    void MakeDefaultUserPresetName(char* out, int outSize) const;
    // Appends the current state to the preset's (cleared) chunk.
    bool CaptureState(IPreset* preset);

    // -- Helpers of IEffectBasePresetSource.cpp --

    // The first uninitialised preset slot, null when there is none.
    IPreset* FreePresetSlot() const;
    // Fills the next free slot from values (one per parameter, plain units),
    // leaving the current values as they were.
    bool MakePresetFromValues(const char* name, const double* values);

    // -- Helpers of IEffectBasePresetFiles.cpp --

    // values: count big-endian normalised floats of a file, already checked
    // to be numbers. Sets parameter i < count from them; the others take
    // baseline's value (plain units), or keep theirs when baseline is null.
    void ApplyParamValues(const uint8_t* values, int count, const double* baseline);
    // The count parameter-form program records at records (size bytes).
    bool ReadBankParams(const uint8_t* records, int size, int count);
    // Copies of every preset slot (false when they cannot all be made), and
    // the way back to them.
    bool CopyPresets(KIT_PtrList<IPreset>* copies) const;
    void RestorePresetCopies(const KIT_PtrList<IPreset>& copies);

    KIT_PtrList<ChannelIO> mChannelIO;
    KIT_Mutex mMutex;
    char mEffectName[kNameSize];
    char mProductName[kNameSize];
    char mMfrName[kNameSize];
    int32_t mUniqueID;
    int32_t mMfrID;
    int32_t mVersion;
    int mAPI;
    bool mStateChunks;
    bool mIsInstrument;
    bool mDoesMidi;
    bool mBypassed = false;
    int mCurrentPresetIdx = 0;
    double mSampleRate = 44100.0;
    int mBlockSize = 0;
    int mLatency;
    uint32_t mTailSize = 0;
    KIT_PtrList<const char> mParamGroups;
    int mSideChainChannels = 0;
    IGraphics* mGraphics = nullptr;
    KIT_PtrList<IParam> mParams;
    KIT_PtrList<IPreset> mPresets;
    KIT_TypedBuf<double*> mInData;
    KIT_TypedBuf<double*> mOutData;
    KIT_PtrList<KIT_String> mInBusLabels;
    KIT_PtrList<KIT_String> mOutBusLabels;
    KIT_PtrList<InChannel> mInChannels;
    KIT_PtrList<OutChannel> mOutChannels;
    bool mTransportWasRunning = false;
    double mLastSamplePos = 0.0;
    uint64_t mLastTimeStampMs; // the clock at construction
    bool mGUIResize = true;
    NChanDelayLine* mDelay = nullptr; // owned; nothing here creates one
};
