// IEffectAU: the property table (GetProperty, SetProperty) and the
// connections the properties make.
#include "platform/mac/au/IEffectAU.h"
#include "platform/mac/au/IEffectAUEntryLock.h"

#include "framework/Trace.h"

#include <CoreServices/CoreServices.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The first macOS version whose hosts load Cocoa views (10.5).
constexpr SInt32 kCocoaViewOSVersion = 0x1050;

// Reports the system version from Gestalt, or 0 when the query fails; 0 sorts below
// kCocoaViewOSVersion, so a failed query makes GetProperty refuse the Cocoa view.
SInt32 GetUserOSVersion() {
    SInt32 version = 0;
    return Gestalt(gestaltSystemVersion, &version) == noErr ? version : 0;
}

// A host element or parameter id as an index; ids past the int range give
// -1, which no list holds.
int Index(UInt32 id) {
    // For example, id 5 gives 5, while 0x80000000 gives -1, so the lookups that take this index
    // find nothing for it.
    return id > static_cast<UInt32>(INT_MAX) ? -1 : static_cast<int>(id);
}

// Copies byte by byte, so the destination need not be aligned for T; the caller must first make
// sure sizeof(T) bytes fit, which Reply::Write does in GetProperty.
template <class T> void Put(void* data, const T& value) {
    std::memcpy(data, &value, sizeof value);
}

// Reads sizeof(T) bytes from a buffer that may be unaligned; ApplyProperty checks the size with
// fits before each Take, and GetProperty does so with Reply::Write.
template <class T> T Take(const void* data) {
    T value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

// A null text becomes an empty string. The result is a new reference under the Create rule and can
// be null when the text is not valid UTF-8, so callers test it or pass it on.
CFStringRef NewString(const char* text) {
    return CFStringCreateWithCString(nullptr, text ? text : "", kCFStringEncodingUTF8);
}

// What a GetProperty call reports: the size and writability always; the data
// only when the caller gave a buffer large enough.
class Reply {
public:
    Reply(UInt32* size, Boolean* writable, void* data)
        : mSize(size), mWritable(writable), mData(data), mCapacity(data ? *size : 0) {}

    // Reports n bytes; true when the value is to be written. Otherwise
    // *status holds the answer: 0 for a size query, -10851 for a buffer
    // below n bytes.
    bool Write(UInt32 n, bool writable, ComponentResult* status) {
        *mSize = n;
        *mWritable = writable;
        *status = noErr;
        // With no buffer the call is a size query: the size is already reported, status stays
        // noErr, and the caller returns without touching data.
        if (!mData) return false;
        // For example, a 4-byte buffer asked for 8 bytes fails here, but *size already says 8, so
        // the host learns how much to give next time.
        if (mCapacity < n) {
            *status = kAudioUnitErr_InvalidPropertyValue;
            return false;
        }
        return true;
    }
    void* Data() const { return mData; }

private:
    UInt32* mSize;
    Boolean* mWritable;
    void* mData;
    // The caller's buffer size, kept apart because Write overwrites *mSize with the size of the
    // value.
    UInt32 mCapacity;
};

// 32-bit float, packed, non-interleaved linear PCM in the machine's byte
// order: the only layout the render reads and writes.
bool IsFloatNonInterleaved(const AudioStreamBasicDescription& format) {
    // Every one of these flags must be set; the refused flags below must all be clear.
    const UInt32 required =
        kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked | kAudioFormatFlagIsNonInterleaved;
    const UInt32 refused = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsBigEndian;
    // Four bytes per frame and per packet, because each non-interleaved buffer holds a single
    // channel of one float per frame.
    return format.mFormatID == kAudioFormatLinearPCM &&
           (format.mFormatFlags & required) == required && (format.mFormatFlags & refused) == 0 &&
           format.mBitsPerChannel == 32 && format.mBytesPerFrame == 4 &&
           format.mBytesPerPacket == 4 && format.mFramesPerPacket == 1;
}

// The channel layout of a bus's channel count.
AudioChannelLayoutTag GetChannelLayoutTag(int nChannels) {
    // Only 1 and 2 channels have a named layout; every other count, 0 included, reports Unknown.
    switch (nChannels) {
    case 1:
        return kAudioChannelLayoutTag_Mono;
    case 2:
        return kAudioChannelLayoutTag_Stereo;
    default:
        return kAudioChannelLayoutTag_Unknown;
    }
}

} // namespace

// Negative channel counts are clamped to 0. A non-interleaved frame holds one float per channel
// buffer, so for stereo it takes 4 bytes, while an interleaved stereo frame takes 8. The whole
// struct is zeroed first, so fields not set here, such as mReserved, are 0.
void IEffectAU::FillStreamDescription(AudioStreamBasicDescription* description, double sampleRate,
                                      int nChannels, bool interleaved) {
    const UInt32 channels = static_cast<UInt32>(std::max(nChannels, 0));
    const UInt32 frameBytes = interleaved ? 4 * channels : 4;
    *description = {};
    description->mSampleRate = sampleRate;
    description->mFormatID = kAudioFormatLinearPCM;
    description->mFormatFlags = kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked |
                                (interleaved ? 0 : kAudioFormatFlagIsNonInterleaved);
    description->mBytesPerPacket = frameBytes;
    description->mFramesPerPacket = 1;
    description->mBytesPerFrame = frameBytes;
    description->mChannelsPerFrame = channels;
    description->mBitsPerChannel = 32;
}

// Global scope maps to the output buses, so global element 0 is output bus 0. Any other scope
// gives null, which callers report as an invalid property.
IEffectAU::BusChannels* IEffectAU::GetBus(AudioUnitScope scope, AudioUnitElement element) {
    switch (scope) {
    case kAudioUnitScope_Global:
    case kAudioUnitScope_Output:
        return mOutBuses.Get(Index(element));
    case kAudioUnitScope_Input:
        return mInBuses.Get(Index(element));
    default:
        return nullptr;
    }
}

// Adds the proposed count to what SumHostChannels reports for that side and element; a negative
// sum means the proposal stands alone. The opposite side is counted only while the unit is active
// and is otherwise -1. LegalIO always takes the input count first and the output count second.
bool IEffectAU::CheckStreamFormatIO(AudioUnitScope scope, AudioUnitElement element,
                                    int nChannels) const {
    FW_TRACE();
    const bool input = scope == kAudioUnitScope_Input;
    const int sum = SumHostChannels(input ? mInBuses : mOutBuses, Index(element));
    const int n = sum < 0 ? nChannels : sum + nChannels;
    const int other = mActive ? SumHostChannels(input ? mOutBuses : mInBuses) : -1;
    return input ? LegalIO(n, other) : LegalIO(other, n);
}

// ---- GetProperty ----

ComponentResult IEffectAU::GetProperty(AudioUnitPropertyID propID, AudioUnitScope scope,
                                       AudioUnitElement element, UInt32* dataSize,
                                       Boolean* writable, void* data) {
    FW_TRACE();
    UInt32 localSize = 0;
    Boolean localWritable = false;
    Reply reply(dataSize ? dataSize : &localSize, writable ? writable : &localWritable, data);
    ComponentResult status = noErr;
    const bool global = scope == kAudioUnitScope_Global;

    switch (propID) {
    case kAudioUnitProperty_ClassInfo:
        if (!reply.Write(sizeof(CFDictionaryRef), true, &status)) return status;
        // The buffer is handed to GetState only after Write has confirmed it holds a
        // CFDictionaryRef.
        return GetState(static_cast<CFDictionaryRef*>(data));
    case kAudioUnitProperty_MakeConnection:
        if (scope != kAudioUnitScope_Global && scope != kAudioUnitScope_Input)
            return kAudioUnitErr_InvalidProperty;
        // Only the size and writability are reported here; the connection itself is never written
        // back, so even a call with a large enough buffer gets noErr and an unchanged buffer.
        reply.Write(sizeof(AudioUnitConnection), true, &status);
        return status;
    case kAudioUnitProperty_SampleRate:
        if (!reply.Write(sizeof(Float64), true, &status)) return status;
        Put<Float64>(data, GetSampleRate());
        return noErr;
    case kAudioUnitProperty_ParameterList: {
        // Outside global scope the list is empty and its size is 0. Parameter ids are just
        // indices: for 3 parameters the answer is 12 bytes holding 0, 1, 2, which match the Index
        // lookups used elsewhere.
        const int n = global ? NParams() : 0;
        if (!reply.Write(static_cast<UInt32>(n) * sizeof(AudioUnitParameterID), false, &status))
            return status;
        for (int i = 0; i < n; ++i)
            Put<AudioUnitParameterID>(static_cast<AudioUnitParameterID*>(data) + i,
                                      static_cast<AudioUnitParameterID>(i));
        return noErr;
    }
    case kAudioUnitProperty_ParameterInfo: {
        if (!global) return kAudioUnitErr_InvalidProperty;
        // The id is checked before the size is reported, so even a size query for an unknown
        // parameter fails.
        if (Index(element) < 0 || Index(element) >= NParams()) return kAudioUnitErr_InvalidElement;
        if (!reply.Write(sizeof(AudioUnitParameterInfo), false, &status)) return status;
        AudioUnitParameterInfo info;
        // The info is copied to the caller only on success; the CF strings that GetParameterInfo
        // creates carry the release flag, so the host is the one that releases them.
        status = GetParameterInfo(element, &info);
        if (status == noErr) Put(data, info);
        return status;
    }
    case kAudioUnitProperty_FastDispatch: {
        void* proc = nullptr;
        // The element chooses the selector. Unknown selectors are refused before any size is
        // reported, so a size query for them fails as well.
        switch (element) {
        case kAudioUnitRenderSelect:
            proc = reinterpret_cast<void*>(&RenderProc);
            break;
        case kAudioUnitSetParameterSelect:
            proc = reinterpret_cast<void*>(&SetParamProc);
            break;
        case kAudioUnitGetParameterSelect:
            proc = reinterpret_cast<void*>(&GetParamProc);
            break;
        default:
            return kAudioUnitErr_InvalidElement;
        }
        if (!reply.Write(sizeof proc, false, &status)) return status;
        Put(data, proc);
        return noErr;
    }
    case kAudioUnitProperty_StreamFormat: {
        const BusChannels* bus = GetBus(scope, element);
        if (!bus) return kAudioUnitErr_InvalidProperty;
        if (!reply.Write(sizeof(AudioStreamBasicDescription), true, &status)) return status;
        AudioStreamBasicDescription format;
        // Reports the channel count the host has set (when it is 0 or more), else the plug's own
        // count, always as non-interleaved float at the current rate.
        FillStreamDescription(&format, GetSampleRate(),
                              bus->mNHostChannels >= 0 ? bus->mNHostChannels : bus->mNPlugChannels,
                              false);
        Put(data, format);
        return noErr;
    }
    case kAudioUnitProperty_ElementCount: {
        // The size is written before the scope is looked at, so every scope answers: global has
        // one element, and scopes other than the three known ones report 0.
        if (!reply.Write(sizeof(UInt32), false, &status)) return status;
        const int count = scope == kAudioUnitScope_Global   ? 1
                          : scope == kAudioUnitScope_Input  ? NInBuses()
                          : scope == kAudioUnitScope_Output ? NOutBuses()
                                                            : 0;
        Put<UInt32>(data, static_cast<UInt32>(count));
        return noErr;
    }
    case kAudioUnitProperty_Latency:
        if (!global) return kAudioUnitErr_InvalidProperty;
        if (!reply.Write(sizeof(Float64), false, &status)) return status;
        // Latency in samples becomes seconds; for example, 256 samples at 44100 Hz gives about
        // 0.0058.
        Put<Float64>(data, GetLatency() / GetSampleRate());
        return noErr;
    case kAudioUnitProperty_SupportedNumChannels: {
        if (!global) return kAudioUnitErr_InvalidProperty;
        const int n = NChannelIO();
        // Each entry is 4 bytes, so 2 channel configurations give 8. Each count is narrowed to
        // SInt16 as it is stored.
        if (!reply.Write(static_cast<UInt32>(n) * sizeof(AUChannelInfo), false, &status))
            return status;
        for (int i = 0; i < n; ++i) {
            const ChannelIO* io = GetChannelIO(i);
            const AUChannelInfo info = {static_cast<SInt16>(io->mIn),
                                        static_cast<SInt16>(io->mOut)};
            Put(static_cast<AUChannelInfo*>(data) + i, info);
        }
        return noErr;
    }
    case kAudioUnitProperty_MaximumFramesPerSlice:
        if (!global) return kAudioUnitErr_InvalidProperty;
        if (!reply.Write(sizeof(UInt32), true, &status)) return status;
        // The maximum slice is the current block size.
        Put<UInt32>(data, static_cast<UInt32>(GetBlockSize()));
        return noErr;
    case kAudioUnitProperty_ParameterValueStrings: {
        if (!global) return kAudioUnitErr_InvalidProperty;
        const IParam* param = GetParam(Index(element));
        if (!param) return kAudioUnitErr_InvalidElement;
        // A parameter with no display texts reports size 0 and then refuses, so a host does not go
        // on to ask for an array.
        if (param->GetNumDisplayTexts() == 0) {
            reply.Write(0, false, &status);
            return kAudioUnitErr_InvalidProperty;
        }
        if (!reply.Write(sizeof(CFArrayRef), false, &status)) return status;
        CFArrayRef strings = nullptr;
        status = GetParameterValueStrings(element, &strings);
        if (status == noErr) Put(data, strings);
        return status;
    }
    case kAudioUnitProperty_GetUIComponentList: {
        if (!GetGUI()) return kAudioUnitErr_InvalidProperty;
        if (!reply.Write(sizeof(ComponentDescription), false, &status)) return status;
        // Describes the view component: type View, subtype the unique id, manufacturer the maker
        // id, and zero flags and mask.
        const ComponentDescription description = {kAudioUnitType_View,
                                                  static_cast<OSType>(GetUniqueID()),
                                                  static_cast<OSType>(GetMfrID()), 0, 0};
        Put(data, description);
        return noErr;
    }
    case kAudioUnitProperty_AudioChannelLayout:
        // Always refused, with the size and writable outputs left as the host passed them.
        return kAudioUnitErr_InvalidPropertyValue;
    case kAudioUnitProperty_TailTime:
        if (!global) return kAudioUnitErr_InvalidProperty;
        // Reported as writable only when there is a tail; the value is the tail length in samples
        // over the sample rate.
        if (!reply.Write(sizeof(Float64), GetTailSize() > 0, &status)) return status;
        Put<Float64>(data, GetTailSize() / GetSampleRate());
        return noErr;
    case kAudioUnitProperty_BypassEffect:
        if (!global) return kAudioUnitErr_InvalidProperty;
        if (!reply.Write(sizeof(UInt32), true, &status)) return status;
        Put<UInt32>(data, IsBypassed() ? 1 : 0);
        return noErr;
    case kAudioUnitProperty_LastRenderError:
        if (!global) return kAudioUnitErr_InvalidProperty;
        if (!reply.Write(sizeof(OSStatus), false, &status)) return status;
        // No render error is ever recorded, so the answer is always noErr.
        Put<OSStatus>(data, noErr);
        return noErr;
    case kAudioUnitProperty_SetRenderCallback:
        // Global scope is accepted here, but ApplyProperty sets a callback only in input scope.
        if ((scope != kAudioUnitScope_Global && scope != kAudioUnitScope_Input) ||
            Index(element) < 0 || Index(element) >= NInBuses())
            return kAudioUnitErr_InvalidProperty;
        reply.Write(sizeof(AURenderCallbackStruct), true, &status);
        return status;
    case kAudioUnitProperty_FactoryPresets:
        if (!reply.Write(sizeof(CFArrayRef), false, &status)) return status;
        // Any scope is accepted; GetFactoryPresets is reached only once a buffer large enough for
        // a CFArrayRef has been given.
        return GetFactoryPresets(static_cast<CFArrayRef*>(data));
    case kAudioUnitProperty_HostCallbacks:
        if (!global) return kAudioUnitErr_InvalidProperty;
        reply.Write(sizeof(HostCallbackInfo), true, &status);
        return status;
    case kAudioUnitProperty_CurrentPreset:
    case kAudioUnitProperty_PresentPreset: {
        if (!reply.Write(sizeof(AUPreset), true, &status)) return status;
        // Both preset properties answer with the current slot; the name is a new CF string handed
        // to the host.
        const AUPreset preset = {GetCurrentPresetIdx(),
                                 NewString(GetPresetName(GetCurrentPresetIdx()))};
        Put(data, preset);
        return noErr;
    }
    case kAudioUnitProperty_ElementName: {
        reply.Write(sizeof(CFStringRef), false, &status);
        // The size is reported before data is checked, so a size query gets the size along with an
        // error status; a short buffer is then reported by the Write status.
        if (!data) return kAudioUnitErr_InvalidProperty;
        if (status != noErr) return status;
        CFStringRef name = nullptr;
        status = GetElementName(scope, element, &name);
        if (status == noErr) Put(data, name);
        return status;
    }
    case kAudioUnitProperty_CocoaUI: {
        if (!GetGUI() || GetUserOSVersion() < kCocoaViewOSVersion)
            return kAudioUnitErr_InvalidProperty;
        // Asked with and without data alike, so that a size query never
        // promises a view that cannot be found.
        CFStringRef identifier = NewString(mBundleID.Get());
        // Only whether the bundle can be found is used here; GetCocoaViewInfo looks it up again to
        // copy its location.
        const bool found = identifier && CFBundleGetBundleWithIdentifier(identifier);
        if (identifier) CFRelease(identifier);
        if (!found) return kAudioUnitErr_InvalidProperty;
        if (!reply.Write(sizeof(AudioUnitCocoaViewInfo), false, &status)) return status;
        AudioUnitCocoaViewInfo info;
        status = GetCocoaViewInfo(&info);
        if (status == noErr) Put(data, info);
        return status;
    }
    case kAudioUnitProperty_SupportedChannelLayoutTags: {
        // Answers only for instruments whose output bus count is not exactly 1; input scope counts
        // only when there are input buses.
        if (!IsInstrument() || NOutBuses() == 1) return kAudioUnitErr_InvalidProperty;
        if (scope != kAudioUnitScope_Output && (scope != kAudioUnitScope_Input || NInBuses() == 0))
            return kAudioUnitErr_InvalidProperty;
        // Each side answers for its own bus of that element.
        const BusChannels* bus = GetBus(scope, element);
        if (!bus) return kAudioUnitErr_InvalidElement;
        if (!reply.Write(sizeof(AudioChannelLayoutTag), true, &status)) return status;
        // The tag follows the plug's own channel count: 2 gives Stereo, and 6 gives Unknown.
        Put<AudioChannelLayoutTag>(data, GetChannelLayoutTag(bus->mNPlugChannels));
        return noErr;
    }
    case kAudioUnitProperty_ParameterStringFromValue:
        // Outside global scope this returns the Write status, which is noErr unless the buffer is
        // short, without filling in the request.
        if (!reply.Write(sizeof(AudioUnitParameterStringFromValue), false, &status) || !global)
            return status;
        return GetParameterText(propID, data);
    case kAudioUnitProperty_ParameterIDName:
    case kAudioUnitProperty_ParameterClumpName:
        if (!reply.Write(sizeof(AudioUnitParameterNameInfo), false, &status) || !global)
            return status;
        return GetParameterText(propID, data);
    case kAudioUnitProperty_ParameterValueFromString: {
        if (!reply.Write(sizeof(AudioUnitParameterValueFromString), false, &status) || !global)
            return status;
        // This property is in and out: the request is read from the caller's buffer, and only on
        // success is it written back with outValue set.
        AudioUnitParameterValueFromString request = Take<AudioUnitParameterValueFromString>(data);
        status = GetValueFromString(&request);
        if (status == noErr) Put(data, request);
        return status;
    }
    case kMusicDeviceProperty_InstrumentCount:
        if (!global || !IsInstrument()) return kAudioUnitErr_InvalidProperty;
        if (!reply.Write(sizeof(UInt32), false, &status)) return status;
        // Always exactly one instrument.
        Put<UInt32>(data, 1);
        return noErr;
    default:
        return kAudioUnitErr_InvalidProperty;
    }
}

// Zeroing first leaves the clump id at 0 and unitName null unless they are set below. The C name
// is cut to the size of the fixed array, while cfNameString keeps the full name and carries the
// release flag.
ComponentResult IEffectAU::GetParameterInfo(AudioUnitElement element,
                                            AudioUnitParameterInfo* info) {
    FW_TRACE();
    const IParam* param = GetParam(Index(element));
    if (!param) return kAudioUnitErr_InvalidElement;
    std::memset(info, 0, sizeof *info);
    std::snprintf(info->name, sizeof info->name, "%s", param->GetName());
    info->cfNameString = NewString(param->GetName());
    info->flags = kAudioUnitParameterFlag_IsReadable | kAudioUnitParameterFlag_HasCFNameString |
                  kAudioUnitParameterFlag_CFNameRelease;
    // The parameter can be written from the host only when it can be automated.
    if (param->GetCanAutomate()) info->flags |= kAudioUnitParameterFlag_IsWritable;
    if (param->GetIsMeta()) info->flags |= kAudioUnitParameterFlag_IsGlobalMeta;
    switch (param->Type()) {
    case IParam::kTypeInt:
    case IParam::kTypeEnum:
        info->unit = kAudioUnitParameterUnit_Indexed;
        break;
    case IParam::kTypeBool:
        info->unit = kAudioUnitParameterUnit_Boolean;
        break;
    default:
        // Continuous parameters with a non-empty label get a custom unit named by the label; those
        // without one are generic.
        if (param->GetLabel()[0]) {
            info->unit = kAudioUnitParameterUnit_CustomUnit;
            info->unitName = NewString(param->GetLabel());
        } else {
            info->unit = kAudioUnitParameterUnit_Generic;
        }
        break;
    }
    info->minValue = static_cast<AudioUnitParameterValue>(param->GetMin());
    info->maxValue = static_cast<AudioUnitParameterValue>(param->GetMax());
    // The default reported is the parameter's current value.
    info->defaultValue = static_cast<AudioUnitParameterValue>(param->Value());
    if (param->GetGroup()[0]) {
        info->clumpID = ClumpIDOf(param->GetGroup());
        // A clump id of 0 means ClumpIDOf failed, so the parameter is then reported without a
        // clump.
        if (info->clumpID > 0) info->flags |= kAudioUnitParameterFlag_HasClump;
    }
    return noErr;
}

// Clump ids are 1-based positions in mClumpNames. With groups "Filter" then "Env", "Filter" gets 1
// and "Env" gets 2, and a later "Filter" finds 1 again. A new name is appended, and its id is the
// new list size.
UInt32 IEffectAU::ClumpIDOf(const char* group) {
    for (int i = mClumpNames.GetSize() - 1; i >= 0; --i)
        if (std::strcmp(mClumpNames.Get(i)->Get(), group) == 0) return static_cast<UInt32>(i + 1);
    KIT_String* name = new (std::nothrow) KIT_String(group);
    if (!name) return 0;
    // The copy must hold the group text whole and must be added to the list, otherwise it is
    // deleted and 0 is returned, so the list only ever holds names whose ids were handed out.
    if (std::strcmp(name->Get(), group) != 0 || !mClumpNames.Add(name)) {
        delete name;
        return 0;
    }
    return static_cast<UInt32>(mClumpNames.GetSize());
}

ComponentResult IEffectAU::GetParameterValueStrings(AudioUnitElement element, CFArrayRef* strings) {
    FW_TRACE();
    // The parameter is not checked here; GetProperty has already refused ids with no parameter or
    // no display texts.
    const IParam* param = GetParam(Index(element));
    const int n = param->GetNumDisplayTexts();
    CFMutableArrayRef array = CFArrayCreateMutable(nullptr, n, &kCFTypeArrayCallBacks);
    if (!array) return coreFoundationUnknownErr;
    for (int value = 0; value < n; ++value) {
        // Entry i is the text for value i. Texts that cannot be converted are skipped, which
        // shortens the array and moves the later texts to lower positions.
        CFStringRef text = NewString(param->GetDisplayTextForValue(value));
        if (text) {
            CFArrayAppendValue(array, text);
            // The array keeps its own reference to the string, so this release balances the one
            // NewString created.
            CFRelease(text);
        }
    }
    *strings = array;
    return noErr;
}

ComponentResult IEffectAU::GetElementName(AudioUnitScope scope, AudioUnitElement element,
                                          CFStringRef* name) {
    FW_TRACE();
    const KIT_String* label = nullptr;
    switch (scope) {
    case kAudioUnitScope_Output:
        label = GetOutputBusLabel(Index(element));
        break;
    case kAudioUnitScope_Input:
        // Only input elements 0 and 1 are named; output elements go straight to the label lookup,
        // and a missing label gives an empty name.
        if (element > 1) return kAudioUnitErr_InvalidElement;
        label = GetInputBusLabel(Index(element));
        break;
    default:
        return kAudioUnitErr_InvalidScope;
    }
    *name = NewString(label ? label->Get() : "");
    return noErr;
}

ComponentResult IEffectAU::GetCocoaViewInfo(AudioUnitCocoaViewInfo* info) {
    FW_TRACE();
    CFStringRef identifier = NewString(mBundleID.Get());
    CFBundleRef bundle = identifier ? CFBundleGetBundleWithIdentifier(identifier) : nullptr;
    if (identifier) CFRelease(identifier);
    // The URL is a copied reference that becomes the host's, as does the class name; only the
    // first class slot is filled.
    CFURLRef location = bundle ? CFBundleCopyBundleURL(bundle) : nullptr;
    if (!location) return kAudioUnitErr_InvalidProperty;
    info->mCocoaAUViewBundleLocation = location;
    info->mCocoaAUViewClass[0] = NewString(mCocoaViewClass.Get());
    return noErr;
}

ComponentResult IEffectAU::GetParameterText(AudioUnitPropertyID propID, void* data) {
    FW_TRACE();
    if (propID == kAudioUnitProperty_ParameterStringFromValue) {
        AudioUnitParameterStringFromValue request = Take<AudioUnitParameterStringFromValue>(data);
        const IParam* param = GetParam(Index(request.inParamID));
        if (!param) return kAudioUnitErr_InvalidParameter;
        // A null inValue asks for the text of the parameter's current value.
        const double value = request.inValue ? *request.inValue : param->Value();
        // The text is built in the member buffer mParamDisplayStr and then copied into a new CF
        // string.
        param->GetDisplayForHost(value, false, mParamDisplayStr, sizeof mParamDisplayStr);
        request.outString = NewString(mParamDisplayStr);
        Put(data, request);
        return noErr;
    }
    AudioUnitParameterNameInfo request = Take<AudioUnitParameterNameInfo>(data);
    if (propID == kAudioUnitProperty_ParameterClumpName) {
        // Clump ids are 1-based, so id 1 names list entry 0; id 0 gives index -1, which finds no
        // name and returns PropertyNotInUse.
        const KIT_String* name = mClumpNames.Get(Index(request.inID) - 1);
        if (!name) return kAudioUnitErr_PropertyNotInUse;
        request.outName = NewString(name->Get());
    } else {
        const IParam* param = GetParam(Index(request.inID));
        if (!param) return kAudioUnitErr_InvalidParameter;
        int length = static_cast<int>(std::strlen(param->GetName()));
        // A desired length of -1 asks for the whole name; any other value is clamped to 0 or more
        // and to the name's length. For example, "Frequency" asked at 4 gives "Freq". The snprintf
        // below also stops at kTextSize - 1 characters.
        if (request.inDesiredLength != -1)
            length = std::min(length, std::max<int>(request.inDesiredLength, 0));
        char name[IParam::kTextSize];
        std::snprintf(name, sizeof name, "%.*s", length, param->GetName());
        request.outName = NewString(name);
    }
    Put(data, request);
    return noErr;
}

ComponentResult IEffectAU::GetValueFromString(AudioUnitParameterValueFromString* request) {
    FW_TRACE();
    const IParam* param = GetParam(Index(request->inParamID));
    if (!param) return kAudioUnitErr_InvalidParameter;
    // Strings longer than 255 UTF-8 bytes fail the conversion below and are refused.
    char text[256];
    if (!request->inString ||
        !CFStringGetCString(request->inString, text, sizeof text, kCFStringEncodingUTF8))
        return kAudioUnitErr_InvalidPropertyValue;
    // Parameters with display texts take only one of those texts, matched by FindDisplayTextValue,
    // never a number.
    if (param->GetNumDisplayTexts() > 0) {
        int value = 0;
        if (!param->FindDisplayTextValue(text, &value)) return kAudioUnitErr_InvalidPropertyValue;
        request->outValue = static_cast<AudioUnitParameterValue>(value);
        return noErr;
    }
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    // Blanks alone hold no number (strtod reads none); blanks after one are
    // allowed.
    if (!end || end == text) return kAudioUnitErr_InvalidPropertyValue;
    while (*end == ' ' || *end == '\t') ++end;
    // Any other text after the number, or a value that is infinite or NaN, is refused: "3.5 "
    // gives 3.5, but "3.5dB" fails.
    if (*end || !std::isfinite(value)) return kAudioUnitErr_InvalidPropertyValue;
    request->outValue =
        static_cast<AudioUnitParameterValue>(param->GetNegateDisplay() ? -value : value);
    return noErr;
}

// ---- SetProperty ----

ComponentResult IEffectAU::SetProperty(AudioUnitPropertyID propID, AudioUnitScope scope,
                                       AudioUnitElement element, UInt32 dataSize,
                                       const void* data) {
    FW_TRACE();
    // Listeners are told before the lock is taken and before the change is applied, so they hear
    // of the property even when the change is refused.
    NotifyPropertyListeners(propID, scope);
    EntryLock lock(this);
    // MakeConnection sets the input format through this method, so that change also tells the
    // listeners and takes the lock again.
    return ApplyProperty(propID, scope, element, dataSize, data);
}

ComponentResult IEffectAU::ApplyProperty(AudioUnitPropertyID propID, AudioUnitScope scope,
                                         AudioUnitElement element, UInt32 dataSize,
                                         const void* data) {
    FW_TRACE();
    // A null pointer counts as too short, so every case that reads data refuses it with shortData.
    const auto fits = [&](size_t n) { return data && dataSize >= n; };
    const ComponentResult shortData = kAudioUnitErr_InvalidPropertyValue;
    // A source that sets these while the unit pulls its input (the host's
    // callback, on the render's thread) would free or resize the buffers it
    // is being asked to fill.
    if (mPulling &&
        (propID == kAudioUnitProperty_MaximumFramesPerSlice ||
         propID == kAudioUnitProperty_StreamFormat || propID == kAudioUnitProperty_SampleRate))
        return kAudioUnitErr_CannotDoInCurrentContext;

    switch (propID) {
    case kAudioUnitProperty_ClassInfo:
        if (!fits(sizeof(CFTypeRef))) return shortData;
        // The data holds a CF reference, which is passed on to SetState as a dictionary.
        return SetState(static_cast<CFDictionaryRef>(Take<CFTypeRef>(data)));
    case kAudioUnitProperty_MakeConnection: {
        if (!fits(sizeof(AudioUnitConnection))) return shortData;
        const AudioUnitConnection connection = Take<AudioUnitConnection>(data);
        // The connection's own destInputNumber picks the bus; the element argument is ignored for
        // this property.
        if ((scope != kAudioUnitScope_Global && scope != kAudioUnitScope_Input) ||
            Index(connection.destInputNumber) < 0 ||
            Index(connection.destInputNumber) >= NInBuses())
            return kAudioUnitErr_InvalidProperty;
        return MakeConnection(connection);
    }
    case kAudioUnitProperty_SampleRate:
        if (!fits(sizeof(Float64))) return shortData;
        return SetSampleRateProperty(Take<Float64>(data));
    case kAudioUnitProperty_StreamFormat:
        // The bus is checked before the size, so a bad scope or element is reported as
        // InvalidProperty whatever data is given.
        if (!GetBus(scope, element)) return kAudioUnitErr_InvalidProperty;
        if (!fits(sizeof(AudioStreamBasicDescription))) return shortData;
        return SetStreamFormat(scope, element, Take<AudioStreamBasicDescription>(data));
    case kAudioUnitProperty_MaximumFramesPerSlice: {
        if (!fits(sizeof(UInt32))) return shortData;
        return SetMaxFramesProperty(Take<UInt32>(data));
    }
    case kAudioUnitProperty_BypassEffect: {
        if (!fits(sizeof(UInt32))) return shortData;
        // Every set runs all three steps, even when the bypass state does not change.
        const bool bypass = Take<UInt32>(data) != 0;
        SetBypassed(bypass);
        OnActivate(!bypass);
        Reset();
        return noErr;
    }
    case kAudioUnitProperty_SetRenderCallback: {
        if (!fits(sizeof(AURenderCallbackStruct))) return shortData;
        // Unlike the GetProperty case, only input scope is accepted here.
        if (scope != kAudioUnitScope_Input || Index(element) < 0 || Index(element) >= NInBuses())
            return kAudioUnitErr_InvalidProperty;
        const AURenderCallbackStruct callback = Take<AURenderCallbackStruct>(data);
        InputConnection* connection = mInputConnections.Get(Index(element));
        *connection = InputConnection();
        if (callback.inputProc) {
            connection->mCallbackProc = callback.inputProc;
            connection->mCallbackRefCon = callback.inputProcRefCon;
        }
        // Reassessed after every change, including when the callback is only cleared.
        AssessInputConnections();
        return noErr;
    }
    case kAudioUnitProperty_HostCallbacks:
        if (!fits(sizeof(HostCallbackInfo))) return shortData;
        // The size is checked before the scope, so short data in a wrong scope is reported as
        // shortData.
        if (scope != kAudioUnitScope_Global) return kAudioUnitErr_InvalidProperty;
        SetHostCallbacks(Take<HostCallbackInfo>(data));
        return noErr;
    case kAudioUnitProperty_CurrentPreset:
    case kAudioUnitProperty_PresentPreset:
        if (!fits(sizeof(AUPreset))) return shortData;
        // A host's own (negative) preset numbers name no slot here.
        RestorePreset(Take<AUPreset>(data).presetNumber);
        return noErr;
    case kAudioUnitProperty_OfflineRender:
        if (!fits(sizeof(UInt32))) return shortData;
        // Any nonzero value turns offline rendering on.
        mIsOffline = Take<UInt32>(data) != 0;
        return noErr;
    case kAudioUnitProperty_AUHostIdentifier: {
        if (!fits(sizeof(AUHostIdentifier))) return shortData;
        const AUHostIdentifier host = Take<AUHostIdentifier>(data);
        char name[256] = "";
        // A missing name or one that will not convert leaves the name empty, and the host is still
        // set.
        if (!host.hostName ||
            !CFStringGetCString(host.hostName, name, sizeof name, kCFStringEncodingUTF8))
            name[0] = '\0';
        const NumVersion v = host.hostVersion;
        // Packs the version one field per byte: 2.1.3 has majorRev 2 and minorAndBugRev 0x13,
        // which gives (2<<16)|(1<<8)|3 = 0x020103.
        SetHost(name,
                (v.majorRev << 16) | ((v.minorAndBugRev >> 4) << 8) | (v.minorAndBugRev & 0xF));
        OnHostIdentified();
        return noErr;
    }
    default:
        return kAudioUnitErr_InvalidProperty;
    }
}

ComponentResult IEffectAU::SetSampleRateProperty(double rate) {
    FW_TRACE();
    // A refused rate changes nothing; an accepted one always resets, even when it equals the
    // current rate.
    if (!IsSupportedSampleRate(rate)) return kAudioUnitErr_InvalidPropertyValue;
    SetSampleRate(rate);
    Reset();
    return noErr;
}

ComponentResult IEffectAU::SetMaxFramesProperty(UInt32 frames) {
    FW_TRACE();
    // The block size is an int, so counts above INT_MAX are refused before anything changes.
    if (frames > static_cast<UInt32>(INT_MAX)) return kAudioUnitErr_InvalidPropertyValue;
    const int previous = GetBlockSize();
    const int size = static_cast<int>(frames);
    SetBlockSize(size);
    // Both the block size and the scratch buffers must have reached the new size; for example, a
    // request for 4096 that leaves mScratchFrames at 512 restores the previous size and is
    // refused.
    if (GetBlockSize() != size || mScratchFrames != size) {
        // Some buffer could not grow: back to the size every buffer held.
        SetBlockSize(previous);
        return kAudioUnitErr_InvalidPropertyValue;
    }
    Reset();
    return noErr;
}

ComponentResult IEffectAU::SetStreamFormat(AudioUnitScope scope, AudioUnitElement element,
                                           const AudioStreamBasicDescription& format) {
    FW_TRACE();
    // A refused format changes nothing: a host that tries one and keeps its
    // old format still has a unit that initialises and renders.
    const UInt32 channels = format.mChannelsPerFrame;
    // A channel count of 0 or above kMaxBusChannels, a layout other than float non-interleaved, or
    // an IO count that LegalIO refuses all give InvalidProperty; a bad rate gives
    // InvalidPropertyValue instead.
    if (channels == 0 || channels > static_cast<UInt32>(kMaxBusChannels) ||
        !IsFloatNonInterleaved(format) ||
        !CheckStreamFormatIO(scope, element, static_cast<int>(channels)))
        return kAudioUnitErr_InvalidProperty;
    // 0 leaves the rate as it is.
    const double rate = format.mSampleRate;
    if (rate != 0.0 && !IsSupportedSampleRate(rate)) return kAudioUnitErr_InvalidPropertyValue;
    // The rate check comes before this assignment, so a refused rate leaves the bus channel count
    // unchanged.
    GetBus(scope, element)->mNHostChannels = static_cast<int>(channels);
    // A new rate re-rates the processing, as the SampleRate property does.
    if (rate != 0.0 && rate != GetSampleRate()) {
        SetSampleRate(rate);
        Reset();
    }
    // Run after every accepted format, so the input connections are judged against the new channel
    // count.
    AssessInputConnections();
    return noErr;
}

ComponentResult IEffectAU::MakeConnection(const AudioUnitConnection& connection) {
    FW_TRACE();
    InputConnection* input = mInputConnections.Get(Index(connection.destInputNumber));
    *input = InputConnection();
    ComponentResult status = noErr;
    AudioUnit source = connection.sourceAudioUnit;
    if (source) {
        AudioStreamBasicDescription format = {};
        UInt32 size = sizeof format;
        status =
            AudioUnitGetProperty(source, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output,
                                 connection.sourceOutputNumber, &format, &size);
        // A source that answers with fewer bytes than a full description counts as a failure.
        if (status == noErr && size < sizeof format) status = kAudioUnitErr_InvalidProperty;
        if (status == noErr)
            status = SetProperty(kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input,
                                 connection.destInputNumber, sizeof format, &format);
        if (status == noErr) {
            input->mUpstreamUnit = source;
            input->mUpstreamBusIdx = connection.sourceOutputNumber;
            AURenderCallback proc = nullptr;
            size = sizeof proc;
            // The fast render entry is optional: without it the bus keeps only the upstream unit
            // and its output number.
            if (AudioUnitGetProperty(source, kAudioUnitProperty_FastDispatch,
                                     kAudioUnitScope_Global, kAudioUnitRenderSelect, &proc,
                                     &size) == noErr &&
                proc) {
                input->mUpstreamRenderProc = proc;
                input->mUpstreamObj = GetComponentInstanceStorage(source);
            }
        }
    }
    AssessInputConnections();
    // Every failure, whether from the source or from the format, is reported as InvalidProperty.
    return status == noErr ? ComponentResult(noErr)
                           : ComponentResult(kAudioUnitErr_InvalidProperty);
}
