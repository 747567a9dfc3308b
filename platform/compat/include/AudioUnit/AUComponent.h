/*
 * Declares the types a host and a version 2 Audio Unit exchange through the calls at the end.
 * Property data always travels as an untyped pointer with a byte size; the property id decides
 * which type it points to, and scope and element pick the side and bus it applies to. Parameters
 * are addressed the same way, by id, scope and element, and carry Float32 values, either set one
 * at a time or scheduled as timed events. The structs that hand back CF objects make the reader
 * their owner, so a host releases what it reads.
 */
#pragma once
// Audio Unit version 2 over the Component Manager: selectors, status codes,
// scopes, the callback and event records, and the host-side calls, each of
// which sends its selector to the unit's entry (Components.h).
#include <CoreAudio/CoreAudioTypes.h>
#include <CoreServices/Components.h>

#ifdef __cplusplus
extern "C" {
#endif

// An AudioUnit is the Component Manager instance itself, so the one handle is what every host call
// below takes as its first argument.
typedef ComponentInstance AudioUnit;
typedef UInt32 AudioUnitPropertyID;
typedef UInt32 AudioUnitScope;
typedef UInt32 AudioUnitElement;
typedef UInt32 AudioUnitParameterID;
typedef Float32 AudioUnitParameterValue;
// A bit set, so PreRender (4) and PostRender (8) are tested independently with a bitwise and.
typedef UInt32 AudioUnitRenderActionFlags;
typedef UInt32 MusicDeviceInstrumentID;
typedef UInt32 MusicDeviceGroupID;
typedef UInt32 NoteInstanceID;

// The value packs the four characters of the comment into 32 bits, first character in the high
// byte, as OSType codes do.
enum { kAudioUnitType_Effect = 0x61756678 /* 'aufx' */ };

// Scope picks which side of the unit a property or parameter addresses; the element number then
// picks the bus on that side.
enum {
    kAudioUnitScope_Global = 0,
    kAudioUnitScope_Input = 1,
    kAudioUnitScope_Output = 2,
};

enum {
    kAudioUnitRenderAction_PreRender = 4,
    kAudioUnitRenderAction_PostRender = 8,
};

// The number each host call sends to the unit. 8, 12 and 13 have no name here, and the MusicDevice
// selectors start at 0x101, apart from the unit selectors.
enum {
    kAudioUnitInitializeSelect = 1,
    kAudioUnitUninitializeSelect = 2,
    kAudioUnitGetPropertyInfoSelect = 3,
    kAudioUnitGetPropertySelect = 4,
    kAudioUnitSetPropertySelect = 5,
    kAudioUnitGetParameterSelect = 6,
    kAudioUnitSetParameterSelect = 7,
    kAudioUnitResetSelect = 9,
    kAudioUnitAddPropertyListenerSelect = 10,
    kAudioUnitRemovePropertyListenerSelect = 11,
    kAudioUnitRenderSelect = 14,
    kAudioUnitAddRenderNotifySelect = 15,
    kAudioUnitRemoveRenderNotifySelect = 16,
    kAudioUnitScheduleParametersSelect = 17,
    kAudioUnitRemovePropertyListenerWithUserDataSelect = 18,
    kMusicDeviceMIDIEventSelect = 0x101,
    kMusicDeviceSysExSelect = 0x102,
    kMusicDevicePrepareInstrumentSelect = 0x103,
    kMusicDeviceReleaseInstrumentSelect = 0x104,
    kMusicDeviceStartNoteSelect = 0x105,
    kMusicDeviceStopNoteSelect = 0x106,
};

// Returned as OSStatus, where 0 is success; coreFoundationUnknownErr lies outside the -108xx range
// of the others.
enum {
    kAudioUnitErr_InvalidProperty = -10879,
    kAudioUnitErr_InvalidParameter = -10878,
    kAudioUnitErr_InvalidElement = -10877,
    kAudioUnitErr_InvalidScope = -10866,
    kAudioUnitErr_CannotDoInCurrentContext = -10863,
    kAudioUnitErr_InvalidFile = -10871,
    kAudioUnitErr_FailedInitialization = -10875,
    kAudioUnitErr_InvalidPropertyValue = -10851,
    kAudioUnitErr_PropertyNotInUse = -10850,
    coreFoundationUnknownErr = -4960,
};

// Property ids.
enum {
    // Each comment names the type that the property's data points to, and the byte size passed
    // with it must match: SampleRate takes sizeof(Float64), 8 bytes.
    kAudioUnitProperty_ClassInfo = 0,              // CFPropertyListRef
    kAudioUnitProperty_MakeConnection = 1,         // AudioUnitConnection
    kAudioUnitProperty_SampleRate = 2,             // Float64, Hz
    kAudioUnitProperty_ParameterList = 3,          // AudioUnitParameterID[]
    kAudioUnitProperty_ParameterInfo = 4,          // AudioUnitParameterInfo
    kAudioUnitProperty_FastDispatch = 5,           // a function pointer
    kAudioUnitProperty_StreamFormat = 8,           // AudioStreamBasicDescription
    kAudioUnitProperty_ElementCount = 11,          // UInt32
    kAudioUnitProperty_Latency = 12,               // Float64, seconds
    kAudioUnitProperty_SupportedNumChannels = 13,  // AUChannelInfo[]
    kAudioUnitProperty_MaximumFramesPerSlice = 14, // UInt32
    kAudioUnitProperty_ParameterValueStrings = 16, // CFArrayRef of CFStringRef
    kAudioUnitProperty_GetUIComponentList = 18,    // ComponentDescription
    kAudioUnitProperty_AudioChannelLayout = 19,
    kAudioUnitProperty_TailTime = 20,                   // Float64, seconds
    kAudioUnitProperty_BypassEffect = 21,               // UInt32
    kAudioUnitProperty_LastRenderError = 22,            // OSStatus
    kAudioUnitProperty_SetRenderCallback = 23,          // AURenderCallbackStruct
    kAudioUnitProperty_FactoryPresets = 24,             // CFArrayRef of AUPreset
    kAudioUnitProperty_HostCallbacks = 27,              // HostCallbackInfo
    kAudioUnitProperty_CurrentPreset = 28,              // AUPreset
    kAudioUnitProperty_ElementName = 30,                // CFStringRef
    kAudioUnitProperty_CocoaUI = 31,                    // AudioUnitCocoaViewInfo
    kAudioUnitProperty_SupportedChannelLayoutTags = 32, // AudioChannelLayoutTag[]
    kAudioUnitProperty_ParameterStringFromValue = 33,   // AudioUnitParameterStringFromValue
    kAudioUnitProperty_ParameterIDName = 34,            // AudioUnitParameterIDName
    kAudioUnitProperty_ParameterClumpName = 35,         // AudioUnitParameterNameInfo
    kAudioUnitProperty_PresentPreset = 36,              // AUPreset
    kAudioUnitProperty_OfflineRender = 37,              // UInt32
    kAudioUnitProperty_ParameterValueFromString = 38,   // AudioUnitParameterValueFromString
    kAudioUnitProperty_AUHostIdentifier = 46,           // AUHostIdentifier
    kMusicDeviceProperty_InstrumentCount = 1000,        // UInt32
};

// The host's input proc and the render notify procs share this signature; ioData holds
// inNumberFrames frames for bus inBusNumber.
typedef OSStatus (*AURenderCallback)(void* inRefCon, AudioUnitRenderActionFlags* ioActionFlags,
                                     const AudioTimeStamp* inTimeStamp, UInt32 inBusNumber,
                                     UInt32 inNumberFrames, AudioBufferList* ioData);

// Told which id, scope and element changed; inRefCon is the userData given when the listener was
// added.
typedef void (*AudioUnitPropertyListenerProc)(void* inRefCon, AudioUnit inUnit,
                                              AudioUnitPropertyID inID, AudioUnitScope inScope,
                                              AudioUnitElement inElement);

typedef UInt32 AUParameterEventType;
// eventType picks which member of eventValues is valid: immediate for kParameterEvent_Immediate,
// ramp for kParameterEvent_Ramped.
enum { kParameterEvent_Immediate = 1, kParameterEvent_Ramped = 2 };

typedef struct AudioUnitParameterEvent {
    AudioUnitScope scope;
    AudioUnitElement element;
    AudioUnitParameterID parameter;
    AUParameterEventType eventType;
    union {
        struct {
            // Signed, unlike immediate.bufferOffset, so a ramp's start can lie before the buffer.
            SInt32 startBufferOffset;
            // A ramp of 512 frames from startValue 0 to endValue 1 moves the value by 1/512 per
            // frame.
            UInt32 durationInFrames;
            AudioUnitParameterValue startValue;
            AudioUnitParameterValue endValue;
        } ramp;
        struct {
            UInt32 bufferOffset;
            AudioUnitParameterValue value;
        } immediate;
    } eventValues;
} AudioUnitParameterEvent;

// A factory preset as a host reads it from the FactoryPresets array.
typedef struct AUPreset {
    SInt32 presetNumber;
    CFStringRef presetName;
} AUPreset;

// The host's transport callbacks (HostCallbacks property); any may be null.
// Every output is written by the host; the unit zeroes them first.
typedef OSStatus (*HostCallback_GetBeatAndTempo)(void* inHostUserData, Float64* outCurrentBeat,
                                                 Float64* outCurrentTempo);
typedef OSStatus (*HostCallback_GetMusicalTimeLocation)(void* inHostUserData,
                                                        UInt32* outDeltaSampleOffsetToNextBeat,
                                                        Float32* outTimeSig_Numerator,
                                                        UInt32* outTimeSig_Denominator,
                                                        Float64* outCurrentMeasureDownBeat);
typedef OSStatus (*HostCallback_GetTransportState)(void* inHostUserData, Boolean* outIsPlaying,
                                                   Boolean* outTransportStateChanged,
                                                   Float64* outCurrentSampleInTimeLine,
                                                   Boolean* outIsCycling,
                                                   Float64* outCycleStartBeat,
                                                   Float64* outCycleEndBeat);

// hostUserData is passed as the first argument of each of the three procs.
typedef struct HostCallbackInfo {
    void* hostUserData;
    HostCallback_GetBeatAndTempo beatAndTempoProc;
    HostCallback_GetMusicalTimeLocation musicalTimeLocationProc;
    HostCallback_GetTransportState transportStateProc;
} HostCallbackInfo;

// MakeConnection: the source's output feeds the destination input bus.
typedef struct AudioUnitConnection {
    AudioUnit sourceAudioUnit; // null disconnects
    UInt32 sourceOutputNumber;
    UInt32 destInputNumber;
} AudioUnitConnection;

// SetRenderCallback: the host's function that supplies an input bus.
typedef struct AURenderCallbackStruct {
    AURenderCallback inputProc; // null disconnects
    void* inputProcRefCon;
} AURenderCallbackStruct;

// One accepted channel configuration; -1 means any count.
typedef struct AUChannelInfo {
    // Worked example: {1, 2} accepts mono in and stereo out; {-1, -1} accepts any count on both
    // sides.
    SInt16 inChannels;
    SInt16 outChannels;
} AUChannelInfo;

typedef UInt32 AudioUnitParameterUnit;
enum {
    kAudioUnitParameterUnit_Generic = 0,
    kAudioUnitParameterUnit_Indexed = 1,
    kAudioUnitParameterUnit_Boolean = 2,
    kAudioUnitParameterUnit_CustomUnit = 26, // unitName holds the unit's text
};

typedef UInt32 AudioUnitParameterOptions;
enum {
    kAudioUnitParameterFlag_CFNameRelease = 0x10,  // the reader releases cfNameString
    kAudioUnitParameterFlag_HasClump = 0x00100000, // clumpID is set
    kAudioUnitParameterFlag_IsGlobalMeta = 0x20000000,
    kAudioUnitParameterFlag_HasCFNameString = 0x08000000,
    kAudioUnitParameterFlag_IsReadable = 0x40000000,
    // The cast keeps the constant within int range, as C requires of enumerators; stored in the
    // UInt32 flags it is the top bit again, so readable and writable together are 0xC0000000.
    kAudioUnitParameterFlag_IsWritable = (SInt32)0x80000000,
};

// ParameterInfo. The reader owns unitName and cfNameString (both may be null).
typedef struct AudioUnitParameterInfo {
    // 52 bytes including the terminator, so at most 51 characters.
    char name[52]; // NUL-terminated
    CFStringRef unitName;
    UInt32 clumpID;
    CFStringRef cfNameString;
    AudioUnitParameterUnit unit;
    AudioUnitParameterValue minValue;
    AudioUnitParameterValue maxValue;
    AudioUnitParameterValue defaultValue;
    AudioUnitParameterOptions flags;
} AudioUnitParameterInfo;

// ParameterStringFromValue: inValue null asks for the current value; the
// reader owns outString.
typedef struct AudioUnitParameterStringFromValue {
    AudioUnitParameterID inParamID;
    const AudioUnitParameterValue* inValue;
    CFStringRef outString;
} AudioUnitParameterStringFromValue;

// ParameterValueFromString.
typedef struct AudioUnitParameterValueFromString {
    AudioUnitParameterID inParamID;
    CFStringRef inString;
    AudioUnitParameterValue outValue;
} AudioUnitParameterValueFromString;

// ParameterIDName (inID a parameter) and ParameterClumpName (inID a clump);
// inDesiredLength -1 asks for the whole name. The reader owns outName.
typedef struct AudioUnitParameterNameInfo {
    UInt32 inID;
    SInt32 inDesiredLength;
    CFStringRef outName;
} AudioUnitParameterNameInfo;
// The same layout serves both ParameterIDName (34) and ParameterClumpName (35).
typedef AudioUnitParameterNameInfo AudioUnitParameterIDName;

// CocoaUI: where the editor's view factory class lives; the reader owns both.
typedef struct AudioUnitCocoaViewInfo {
    CFURLRef mCocoaAUViewBundleLocation;
    // Declared as an array of one, so the struct holds room for exactly one class name.
    CFStringRef mCocoaAUViewClass[1];
} AudioUnitCocoaViewInfo;

// A packed version: major, then minor in the high and revision in the low
// nibble of minorAndBugRev.
typedef struct NumVersion {
    // Worked example: version 1.2.3 is majorRev 1 and minorAndBugRev 0x23.
    UInt8 majorRev;
    UInt8 minorAndBugRev;
    UInt8 stage;
    UInt8 nonRelRev;
} NumVersion;

// AUHostIdentifier: the host names itself.
typedef struct AUHostIdentifier {
    CFStringRef hostName;
    NumVersion hostVersion;
} AUHostIdentifier;

typedef UInt32 AudioChannelLayoutTag;
enum {
    // The high 16 bits name the layout and the low 16 bits hold its channel count: Mono is
    // 0x00640001 (1 channel), Stereo 0x00650002 (2 channels).
    kAudioChannelLayoutTag_Mono = (100U << 16) | 1,
    kAudioChannelLayoutTag_Stereo = (101U << 16) | 2,
    // The low half is zero, so Unknown carries no channel count.
    kAudioChannelLayoutTag_Unknown = 0xFFFF0000U,
};

enum { kAudioUnitType_View = 0x61757677 /* 'auvw' */ };

// The note a host starts with MusicDeviceStartNote.
typedef struct MusicDeviceNoteParams {
    // Counts the Float32 fields that follow, so a caller sets it to 2 for pitch and velocity.
    UInt32 argCount; // 2: pitch and velocity
    Float32 mPitch;
    Float32 mVelocity;
} MusicDeviceNoteParams;

// Host-side calls: each sends its selector with its arguments to the unit.
OSStatus AudioUnitInitialize(AudioUnit unit);
OSStatus AudioUnitUninitialize(AudioUnit unit);
OSStatus AudioUnitGetPropertyInfo(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope,
                                  AudioUnitElement element, UInt32* outDataSize,
                                  Boolean* outWritable);
// ioDataSize carries the room at outData in and the bytes written back out; GetPropertyInfo gives
// the size to allocate first.
OSStatus AudioUnitGetProperty(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope,
                              AudioUnitElement element, void* outData, UInt32* ioDataSize);
// inDataSize must match the property's type, for example 8 for SampleRate.
OSStatus AudioUnitSetProperty(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope,
                              AudioUnitElement element, const void* inData, UInt32 inDataSize);
OSStatus AudioUnitGetParameter(AudioUnit unit, AudioUnitParameterID id, AudioUnitScope scope,
                               AudioUnitElement element, AudioUnitParameterValue* outValue);
// bufferOffsetInFrames is the frame within the next render buffer at which the value takes effect;
// 0 applies it from the start.
OSStatus AudioUnitSetParameter(AudioUnit unit, AudioUnitParameterID id, AudioUnitScope scope,
                               AudioUnitElement element, AudioUnitParameterValue value,
                               UInt32 bufferOffsetInFrames);
OSStatus AudioUnitReset(AudioUnit unit, AudioUnitScope scope, AudioUnitElement element);
OSStatus AudioUnitAddPropertyListener(AudioUnit unit, AudioUnitPropertyID id,
                                      AudioUnitPropertyListenerProc proc, void* userData);
OSStatus AudioUnitRemovePropertyListener(AudioUnit unit, AudioUnitPropertyID id,
                                         AudioUnitPropertyListenerProc proc);
OSStatus AudioUnitRemovePropertyListenerWithUserData(AudioUnit unit, AudioUnitPropertyID id,
                                                     AudioUnitPropertyListenerProc proc,
                                                     void* userData);
OSStatus AudioUnitAddRenderNotify(AudioUnit unit, AURenderCallback proc, void* refCon);
OSStatus AudioUnitRemoveRenderNotify(AudioUnit unit, AURenderCallback proc, void* refCon);
// Fills ioData with inNumberFrames frames of output bus inOutputBusNumber; ioActionFlags passes
// render action bits to and from the unit.
OSStatus AudioUnitRender(AudioUnit unit, AudioUnitRenderActionFlags* ioActionFlags,
                         const AudioTimeStamp* inTimeStamp, UInt32 inOutputBusNumber,
                         UInt32 inNumberFrames, AudioBufferList* ioData);
// Reads numEvents consecutive records starting at events, each one an immediate or a ramped
// change.
OSStatus AudioUnitScheduleParameters(AudioUnit unit, const AudioUnitParameterEvent* events,
                                     UInt32 numEvents);
// status and two data bytes form one MIDI message: 0x90, 60, 100 is a note-on of note 60 at
// velocity 100 on the first channel.
OSStatus MusicDeviceMIDIEvent(AudioUnit unit, UInt32 status, UInt32 data1, UInt32 data2,
                              UInt32 offsetSampleFrame);
OSStatus MusicDeviceSysEx(AudioUnit unit, const UInt8* data, UInt32 length);
// outNoteInstanceID receives the id that MusicDeviceStopNote later takes, together with the same
// group, to end this note.
OSStatus MusicDeviceStartNote(AudioUnit unit, MusicDeviceInstrumentID instrument,
                              MusicDeviceGroupID group, NoteInstanceID* outNoteInstanceID,
                              UInt32 offsetSampleFrame, const MusicDeviceNoteParams* params);
// Stops the note started with the noteInstanceID that MusicDeviceStartNote returned for this
// group, offsetSampleFrame frames into the next buffer.
OSStatus MusicDeviceStopNote(AudioUnit unit, MusicDeviceGroupID group,
                             NoteInstanceID noteInstanceID, UInt32 offsetSampleFrame);

#ifdef __cplusplus
}
#endif
