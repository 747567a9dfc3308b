// The host-side Audio Unit calls: each sends its selector with its
// arguments, in order, to the unit's entry.
#include <AudioUnit/AUComponent.h>

#include <initializer_list>

namespace {

// Packs every argument into one contiguous array of long and passes its count and first element;
// the initializer_list's array lives until the full expression ends, so it stays valid for the
// whole CallComponent call. With no arguments the count passed is 0.
OSStatus Send(AudioUnit unit, SInt16 selector, std::initializer_list<long> args) {
    return CallComponent(unit, selector, static_cast<int>(args.size()), args.begin());
}

} // namespace

// These asserts fix the sizes of the records whose addresses the calls below hand to the unit, so
// a build whose layout or padding differs fails to compile instead of passing records the unit
// would read at other offsets.
static_assert(sizeof(AudioUnitParameterEvent) == 32, "scope, element, parameter, type, 16 bytes");
// AUPreset comes to 16 bytes as a 4-byte number, padding up to 8, then the 8-byte name pointer.
static_assert(sizeof(AUPreset) == 16, "number, then the name pointer");
static_assert(sizeof(AudioBuffer) == 16 && sizeof(AudioBufferList) == 24, "buffer records");
static_assert(sizeof(SMPTETime) == 24 && sizeof(AudioTimeStamp) == 64, "time stamp");
static_assert(sizeof(AudioStreamBasicDescription) == 40, "stream format");
static_assert(sizeof(AudioUnitParameterInfo) == 104, "parameter info");
static_assert(sizeof(AudioUnitConnection) == 16 && sizeof(AURenderCallbackStruct) == 16,
              "connection records");
static_assert(sizeof(AudioUnitParameterStringFromValue) == 24 &&
                  sizeof(AudioUnitParameterValueFromString) == 24 &&
                  sizeof(AudioUnitParameterNameInfo) == 16,
              "parameter text records");
static_assert(sizeof(AudioUnitCocoaViewInfo) == 16 && sizeof(AUHostIdentifier) == 16 &&
                  sizeof(HostCallbackInfo) == 32 && sizeof(AUChannelInfo) == 4,
              "view, host and channel records");

// Initialize and Uninitialize send their selector with no argument slots.
OSStatus AudioUnitInitialize(AudioUnit unit) {
    return Send(unit, kAudioUnitInitializeSelect, {});
}

OSStatus AudioUnitUninitialize(AudioUnit unit) {
    return Send(unit, kAudioUnitUninitializeSelect, {});
}

// The five slots follow the parameter order; the two output pointers go as addresses for the unit
// to write through.
OSStatus AudioUnitGetPropertyInfo(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope,
                                  AudioUnitElement element, UInt32* outDataSize,
                                  Boolean* outWritable) {
    return Send(unit, kAudioUnitGetPropertyInfoSelect,
                {ComponentSlot(id), ComponentSlot(scope), ComponentSlot(element),
                 ComponentSlot(outDataSize), ComponentSlot(outWritable)});
}

// ioDataSize goes as an address because, as the Audio Unit API defines it, it is read as the
// buffer's size and written with the size actually returned.
OSStatus AudioUnitGetProperty(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope,
                              AudioUnitElement element, void* outData, UInt32* ioDataSize) {
    return Send(unit, kAudioUnitGetPropertySelect,
                {ComponentSlot(id), ComponentSlot(scope), ComponentSlot(element),
                 ComponentSlot(outData), ComponentSlot(ioDataSize)});
}

// Unlike GetProperty, the data size travels by value in the last slot, since the unit only reads
// it.
OSStatus AudioUnitSetProperty(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope,
                              AudioUnitElement element, const void* inData, UInt32 inDataSize) {
    return Send(unit, kAudioUnitSetPropertySelect,
                {ComponentSlot(id), ComponentSlot(scope), ComponentSlot(element),
                 ComponentSlot(inData), ComponentSlot(inDataSize)});
}

OSStatus AudioUnitGetParameter(AudioUnit unit, AudioUnitParameterID id, AudioUnitScope scope,
                               AudioUnitElement element, AudioUnitParameterValue* outValue) {
    return Send(
        unit, kAudioUnitGetParameterSelect,
        {ComponentSlot(id), ComponentSlot(scope), ComponentSlot(element), ComponentSlot(outValue)});
}

// The parameter value and the frame offset each take one slot after scope and element, matching
// the parameter order.
OSStatus AudioUnitSetParameter(AudioUnit unit, AudioUnitParameterID id, AudioUnitScope scope,
                               AudioUnitElement element, AudioUnitParameterValue value,
                               UInt32 bufferOffsetInFrames) {
    return Send(unit, kAudioUnitSetParameterSelect,
                {ComponentSlot(id), ComponentSlot(scope), ComponentSlot(element),
                 ComponentSlot(value), ComponentSlot(bufferOffsetInFrames)});
}

OSStatus AudioUnitReset(AudioUnit unit, AudioUnitScope scope, AudioUnitElement element) {
    return Send(unit, kAudioUnitResetSelect, {ComponentSlot(scope), ComponentSlot(element)});
}

OSStatus AudioUnitAddPropertyListener(AudioUnit unit, AudioUnitPropertyID id,
                                      AudioUnitPropertyListenerProc proc, void* userData) {
    return Send(unit, kAudioUnitAddPropertyListenerSelect,
                {ComponentSlot(id), ComponentSlot(proc), ComponentSlot(userData)});
}

OSStatus AudioUnitRemovePropertyListener(AudioUnit unit, AudioUnitPropertyID id,
                                         AudioUnitPropertyListenerProc proc) {
    return Send(unit, kAudioUnitRemovePropertyListenerSelect,
                {ComponentSlot(id), ComponentSlot(proc)});
}

// Same slots as RemovePropertyListener with userData added third, so a registration is named by
// both proc and userData.
OSStatus AudioUnitRemovePropertyListenerWithUserData(AudioUnit unit, AudioUnitPropertyID id,
                                                     AudioUnitPropertyListenerProc proc,
                                                     void* userData) {
    return Send(unit, kAudioUnitRemovePropertyListenerWithUserDataSelect,
                {ComponentSlot(id), ComponentSlot(proc), ComponentSlot(userData)});
}

// AddRenderNotify and RemoveRenderNotify send the same two slots, proc then refCon, and differ
// only in selector.
OSStatus AudioUnitAddRenderNotify(AudioUnit unit, AURenderCallback proc, void* refCon) {
    return Send(unit, kAudioUnitAddRenderNotifySelect,
                {ComponentSlot(proc), ComponentSlot(refCon)});
}

OSStatus AudioUnitRemoveRenderNotify(AudioUnit unit, AURenderCallback proc, void* refCon) {
    return Send(unit, kAudioUnitRemoveRenderNotifySelect,
                {ComponentSlot(proc), ComponentSlot(refCon)});
}

// Render passes the flags, time stamp and buffer list by address, so the unit can update the flags
// and fill ioData in place; the bus number and frame count go by value.
OSStatus AudioUnitRender(AudioUnit unit, AudioUnitRenderActionFlags* ioActionFlags,
                         const AudioTimeStamp* inTimeStamp, UInt32 inOutputBusNumber,
                         UInt32 inNumberFrames, AudioBufferList* ioData) {
    return Send(unit, kAudioUnitRenderSelect,
                {ComponentSlot(ioActionFlags), ComponentSlot(inTimeStamp),
                 ComponentSlot(inOutputBusNumber), ComponentSlot(inNumberFrames),
                 ComponentSlot(ioData)});
}

// events points to numEvents consecutive AudioUnitParameterEvent records of the 32 bytes asserted
// above.
OSStatus AudioUnitScheduleParameters(AudioUnit unit, const AudioUnitParameterEvent* events,
                                     UInt32 numEvents) {
    return Send(unit, kAudioUnitScheduleParametersSelect,
                {ComponentSlot(events), ComponentSlot(numEvents)});
}

// The MusicDevice calls take the same Send path with their own selectors; a MIDI event's status
// and two data bytes each take a whole slot.
OSStatus MusicDeviceMIDIEvent(AudioUnit unit, UInt32 status, UInt32 data1, UInt32 data2,
                              UInt32 offsetSampleFrame) {
    return Send(unit, kMusicDeviceMIDIEventSelect,
                {ComponentSlot(status), ComponentSlot(data1), ComponentSlot(data2),
                 ComponentSlot(offsetSampleFrame)});
}

// The SysEx bytes go by address with their length in the next slot; nothing here copies them.
OSStatus MusicDeviceSysEx(AudioUnit unit, const UInt8* data, UInt32 length) {
    return Send(unit, kMusicDeviceSysExSelect, {ComponentSlot(data), ComponentSlot(length)});
}

// outNoteInstanceID is an address for the unit to write the new note's id into; params goes by
// address in the last slot.
OSStatus MusicDeviceStartNote(AudioUnit unit, MusicDeviceInstrumentID instrument,
                              MusicDeviceGroupID group, NoteInstanceID* outNoteInstanceID,
                              UInt32 offsetSampleFrame, const MusicDeviceNoteParams* params) {
    return Send(unit, kMusicDeviceStartNoteSelect,
                {ComponentSlot(instrument), ComponentSlot(group), ComponentSlot(outNoteInstanceID),
                 ComponentSlot(offsetSampleFrame), ComponentSlot(params)});
}

// StopNote passes by value the note id that StartNote wrote.
OSStatus MusicDeviceStopNote(AudioUnit unit, MusicDeviceGroupID group,
                             NoteInstanceID noteInstanceID, UInt32 offsetSampleFrame) {
    return Send(
        unit, kMusicDeviceStopNoteSelect,
        {ComponentSlot(group), ComponentSlot(noteInstanceID), ComponentSlot(offsetSampleFrame)});
}
