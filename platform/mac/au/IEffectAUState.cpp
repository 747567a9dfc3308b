// IEffectAU: the class-info state dictionary and the factory presets.
#include "platform/mac/au/AUPresetRecord.h"
#include "platform/mac/au/IEffectAU.h"

#include "framework/Trace.h"

namespace {

// The keys of the class-info dictionary.
const CFStringRef kVersionKey = CFSTR("version");
const CFStringRef kTypeKey = CFSTR("type");
const CFStringRef kSubtypeKey = CFSTR("subtype");
const CFStringRef kManufacturerKey = CFSTR("manufacturer");
const CFStringRef kNameKey = CFSTR("name");
const CFStringRef kDataKey = CFSTR("data");

void AddNumber(CFMutableDictionaryRef dictionary, CFStringRef key, SInt32 value) {
    CFNumberRef number = CFNumberCreate(nullptr, kCFNumberSInt32Type, &value);
    if (!number) return;
    CFDictionarySetValue(dictionary, key, number);
    CFRelease(number);
}

// The value of key when it is of type id, else null.
CFTypeRef ValueOfType(CFDictionaryRef dictionary, CFStringRef key, CFTypeID type) {
    const void* value = CFDictionaryGetValue(dictionary, key);
    return value && CFGetTypeID(value) == type ? value : nullptr;
}

bool GetNumber(CFDictionaryRef dictionary, CFStringRef key, SInt32* value) {
    CFTypeRef number = ValueOfType(dictionary, key, CFNumberGetTypeID());
    return number && CFNumberGetValue(static_cast<CFNumberRef>(number), kCFNumberSInt32Type, value);
}

} // namespace

ComponentResult IEffectAU::GetState(CFDictionaryRef* state) {
    FW_TRACE();
    if (!state) return paramErr;
    *state = nullptr;
    ComponentDescription description;
    const OSErr status =
        GetComponentInfo(reinterpret_cast<Component>(mCI), &description, nullptr, nullptr, nullptr);
    if (status != noErr) return status;
    KIT_Mutex::ScopedLock lock(GetMutex());
    CFMutableDictionaryRef dictionary = CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    if (!dictionary) return coreFoundationUnknownErr;
    AddNumber(dictionary, kVersionKey, GetEffectVersion(false));
    AddNumber(dictionary, kTypeKey, static_cast<SInt32>(description.componentType));
    AddNumber(dictionary, kSubtypeKey, static_cast<SInt32>(description.componentSubType));
    AddNumber(dictionary, kManufacturerKey, static_cast<SInt32>(description.componentManufacturer));
    CFStringRef name = CFStringCreateWithCString(nullptr, GetPresetName(GetCurrentPresetIdx()),
                                                 kCFStringEncodingUTF8);
    if (name) {
        CFDictionarySetValue(dictionary, kNameKey, name);
        CFRelease(name);
    }
    ByteChunk chunk;
    if (SerializeState(&chunk)) {
        CFDataRef data = CFDataCreate(nullptr, chunk.GetBytes(), chunk.Size());
        if (data) {
            CFDictionarySetValue(dictionary, kDataKey, data);
            CFRelease(data);
        }
    }
    *state = dictionary;
    return noErr;
}

ComponentResult IEffectAU::SetState(CFDictionaryRef state) {
    FW_TRACE();
    ComponentDescription description;
    const OSErr status =
        GetComponentInfo(reinterpret_cast<Component>(mCI), &description, nullptr, nullptr, nullptr);
    if (status != noErr) return status;
    if (!state || CFGetTypeID(state) != CFDictionaryGetTypeID())
        return kAudioUnitErr_InvalidPropertyValue;
    KIT_Mutex::ScopedLock lock(GetMutex());

    // Every key is checked before anything changes.
    SInt32 version = 0, type = 0, subtype = 0, manufacturer = 0;
    CFTypeRef name = ValueOfType(state, kNameKey, CFStringGetTypeID());
    CFTypeRef data = ValueOfType(state, kDataKey, CFDataGetTypeID());
    if (!GetNumber(state, kVersionKey, &version) || !GetNumber(state, kTypeKey, &type) ||
        !GetNumber(state, kSubtypeKey, &subtype) ||
        !GetNumber(state, kManufacturerKey, &manufacturer) || !name || !data)
        return kAudioUnitErr_InvalidPropertyValue;
    if (static_cast<OSType>(type) != description.componentType ||
        static_cast<OSType>(subtype) != description.componentSubType ||
        static_cast<OSType>(manufacturer) != description.componentManufacturer)
        return kAudioUnitErr_InvalidPropertyValue;
    const CFIndex length = CFDataGetLength(static_cast<CFDataRef>(data));
    // A state of parameter values must hold every value; a chunk state at
    // least one byte.
    const CFIndex needed = DoesStateChunks() ? 1 : static_cast<CFIndex>(NParams()) * 8;
    if (length < needed || length > INT32_MAX) return kAudioUnitErr_InvalidPropertyValue;

    ByteChunk chunk;
    if (length > 0 && chunk.PutBytes(CFDataGetBytePtr(static_cast<CFDataRef>(data)),
                                     static_cast<int>(length)) <= 0)
        return kAudioUnitErr_InvalidPropertyValue;
    // The framework reports an unreadable state as -1, and reading nothing
    // restores nothing. A parameter state as long as checked above always
    // reads; a chunk the plug-in reads itself may prove unreadable after it
    // has set values, and restoring the named preset changes the preset
    // slots. So a chunk is tried on the current state first, which is put
    // back whatever the outcome (it is also what the named preset is
    // restored over), and only a readable chunk goes on.
    ByteChunk before;
    if (DoesStateChunks()) {
        if (!SerializeState(&before)) return kAudioUnitErr_InvalidPropertyValue;
        const bool readable = UnserializeState(&chunk, 0) > 0;
        UnserializeState(&before, 0);
        if (!readable) return kAudioUnitErr_InvalidPropertyValue;
    }

    // A name too long for any preset names none.
    char presetName[IPreset::kNameSize];
    if (CFStringGetCString(static_cast<CFStringRef>(name), presetName, sizeof presetName,
                           kCFStringEncodingUTF8))
        RestorePresetByName(presetName);
    if (UnserializeState(&chunk, 0) <= 0) {
        // The same bytes were just read: only a chunk whose reading depends
        // on the state it reads over, or memory running out, gets here. The
        // values go back; the preset stays selected.
        if (before.Size() > 0) UnserializeState(&before, 0);
        RedrawParamControls();
        return kAudioUnitErr_InvalidPropertyValue;
    }
    RedrawParamControls();
    return noErr;
}

ComponentResult IEffectAU::GetFactoryPresets(CFArrayRef* presets) {
    FW_TRACE();
    if (!presets) return paramErr;
    KIT_Mutex::ScopedLock lock(GetMutex());
    CFMutableArrayRef array = CFArrayCreateMutable(nullptr, NPresets(), &kAUPresetArrayCallBacks);
    *presets = array;
    if (!array) return coreFoundationUnknownErr;
    for (int i = 0; i < NPresets(); ++i) {
        CFStringRef name =
            CFStringCreateWithCString(nullptr, GetPresetName(i), kCFStringEncodingUTF8);
        AUPresetRecord* record = AUPresetRecordCreate(kCFAllocatorDefault, i, name);
        if (name) CFRelease(name);
        if (!record) continue; // a record that cannot be made is left out
        CFArrayAppendValue(array, record);
        kAUPresetArrayCallBacks.release(kCFAllocatorDefault, record);
    }
    return noErr;
}
