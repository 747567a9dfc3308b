// Drives the Audio Unit adapter with what a careless host may send: property
// info, get and set calls of any scope, element and data size (values the
// bytes choose), initialise and uninitialise, and renders of any bus, frame
// count, buffer count and time stamp. A get may write nothing past the size
// it was given; nothing may crash, leak or overrun. Properties whose data
// carries the caller's pointers (class info, callbacks, strings, connections
// to a unit) are asked only in forms that hold no pointer.
#include "tests/support/TestAU.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

OSStatus Input(void*, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32, UInt32 frames,
               AudioBufferList* list) {
    // A render of no frames hands empty buffers without storage.
    for (UInt32 c = 0; c < list->mNumberBuffers && frames > 0; ++c)
        std::memset(list->mBuffers[c].mData, 0, frames * sizeof(float));
    return noErr;
}

const UInt32 kInfoIds[] = {0,  1,  2,  3,  4,  5,  8,  11, 12, 13, 14, 16, 18, 19, 20,   21,  22,
                           23, 24, 27, 28, 30, 31, 32, 33, 34, 35, 36, 37, 38, 46, 1000, 9999};
// Gets whose records hold no pointer of the caller's going in.
const UInt32 kGetIds[] = {1,  2,  3,  4,  5,  8,  11, 12, 13, 14, 19,   20,
                          21, 22, 23, 27, 28, 30, 32, 34, 35, 36, 1000, 9999};
// Sets whose records hold no pointer.
const UInt32 kSetIds[] = {1, 2, 8, 14, 21, 28, 36, 37, 9999};

// Releases the CF objects a successful get handed over.
void ReleaseOutputs(UInt32 id, const uint8_t* data) {
    switch (id) {
    case kAudioUnitProperty_ParameterInfo: {
        AudioUnitParameterInfo info;
        std::memcpy(&info, data, sizeof info);
        if (info.unitName) CFRelease(info.unitName);
        if (info.cfNameString) CFRelease(info.cfNameString);
        break;
    }
    case kAudioUnitProperty_CurrentPreset:
    case kAudioUnitProperty_PresentPreset: {
        AUPreset preset;
        std::memcpy(&preset, data, sizeof preset);
        if (preset.presetName) CFRelease(preset.presetName);
        break;
    }
    case kAudioUnitProperty_ElementName: {
        CFStringRef name;
        std::memcpy(&name, data, sizeof name);
        if (name) CFRelease(name);
        break;
    }
    case kAudioUnitProperty_ParameterIDName:
    case kAudioUnitProperty_ParameterClumpName: {
        AudioUnitParameterNameInfo info;
        std::memcpy(&info, data, sizeof info);
        if (info.outName) CFRelease(info.outName);
        break;
    }
    default:
        break;
    }
}

void GetWithData(AudioUnit unit, FuzzedDataProvider& in) {
    const UInt32 id = in.PickValueInArray(kGetIds);
    const UInt32 scope = in.ConsumeIntegralInRange<UInt32>(0, 3);
    const UInt32 element = in.ConsumeIntegralInRange<UInt32>(0, 20);
    UInt32 capacity = in.ConsumeIntegralInRange<UInt32>(0, 128);
    uint8_t buffer[256];
    std::memset(buffer, 0xA5, sizeof buffer);
    // The name records go in with an id and a desired length only.
    const std::vector<uint8_t> request = in.ConsumeBytes<uint8_t>(8);
    if (!request.empty()) std::memcpy(buffer, request.data(), request.size());
    size_t filled = request.size();
    if (id == kAudioUnitProperty_ParameterIDName || id == kAudioUnitProperty_ParameterClumpName) {
        std::memset(buffer + 8, 0, 8);
        filled = 16;
    }
    const UInt32 given = capacity;
    if (AudioUnitGetProperty(unit, id, scope, element, buffer, &capacity) == noErr)
        ReleaseOutputs(id, buffer);
    for (size_t i = std::max<size_t>(given, filled); i < sizeof buffer; ++i)
        if (buffer[i] != 0xA5) __builtin_trap(); // written past the given size
}

void Set(AudioUnit unit, FuzzedDataProvider& in) {
    const UInt32 id = in.PickValueInArray(kSetIds);
    const UInt32 scope = in.ConsumeIntegralInRange<UInt32>(0, 3);
    const UInt32 element = in.ConsumeIntegralInRange<UInt32>(0, 3);
    std::vector<uint8_t> data = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, 48));
    if (id == kAudioUnitProperty_MakeConnection && data.size() >= sizeof(AudioUnit))
        std::memset(data.data(), 0, sizeof(AudioUnit)); // only disconnections
    if (id == kAudioUnitProperty_MaximumFramesPerSlice && data.size() >= 4) {
        UInt32 frames;
        std::memcpy(&frames, data.data(), 4);
        frames %= 4097; // a real block size, not the memory's end
        std::memcpy(data.data(), &frames, 4);
    }
    AudioUnitSetProperty(unit, id, scope, element, data.empty() ? nullptr : data.data(),
                         static_cast<UInt32>(data.size()));
}

void Render(AudioUnit unit, FuzzedDataProvider& in) {
    struct {
        UInt32 mNumberBuffers;
        AudioBuffer mBuffers[4];
    } list;
    static float host[4][4096];
    list.mNumberBuffers = in.ConsumeIntegralInRange<UInt32>(0, 4);
    const UInt32 frames = in.ConsumeIntegralInRange<UInt32>(0, 4200);
    for (UInt32 c = 0; c < list.mNumberBuffers; ++c)
        list.mBuffers[c] = {1, frames * 4, in.ConsumeBool() ? nullptr : host[c]};
    AudioTimeStamp stamp = {};
    stamp.mSampleTime = in.ConsumeIntegralInRange<int>(0, 8) * 64.0;
    stamp.mFlags = in.ConsumeBool() ? kAudioTimeStampSampleTimeValid : 0;
    AudioUnitRenderActionFlags flags = 0;
    const OSStatus status =
        AudioUnitRender(unit, &flags, &stamp, in.ConsumeIntegralInRange<UInt32>(0, 2), frames,
                        reinterpret_cast<AudioBufferList*>(&list));
    // The host's own buffers hold 4096 frames: more must have been refused.
    if (status == noErr && frames > 4096) {
        for (UInt32 c = 0; c < list.mNumberBuffers; ++c)
            if (list.mBuffers[c].mData == host[c]) __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    AudioUnit unit = nullptr;
    if (OpenAComponent(TestComponent::Get(), &unit) != noErr) return 0;
    // A parameter group, for the clump names.
    TestComponent::Plug(unit)->GetParam(3)->InitDouble("Grouped", 0.0, -1.0, 1.0, 0.01, "",
                                                       "Group");
    const AURenderCallbackStruct callback = {&Input, nullptr};
    AudioUnitSetProperty(unit, kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0,
                         &callback, sizeof callback);
    FuzzedDataProvider in(data, size);
    for (int step = 0; step < 64 && in.remaining_bytes() > 0; ++step) {
        switch (in.ConsumeIntegralInRange<int>(0, 4)) {
        case 0: {
            UInt32 size32 = 0;
            Boolean writable = false;
            AudioUnitGetPropertyInfo(unit, in.PickValueInArray(kInfoIds),
                                     in.ConsumeIntegralInRange<UInt32>(0, 3),
                                     in.ConsumeIntegralInRange<UInt32>(0, 20), &size32, &writable);
            break;
        }
        case 1:
            GetWithData(unit, in);
            break;
        case 2:
            Set(unit, in);
            break;
        case 3:
            Render(unit, in);
            break;
        default:
            if (in.ConsumeBool())
                AudioUnitInitialize(unit);
            else
                AudioUnitUninitialize(unit);
            break;
        }
    }
    CloseComponent(unit);
    return 0;
}
