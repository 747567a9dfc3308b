// Feeds class-info dictionaries built from arbitrary bytes to the Audio Unit
// adapter's state restore: the saved state of the instance, with keys
// removed, added or given values of any type and size. A refused dictionary
// must leave the values, the presets and the current preset as they were.
#include "platform/mac/au/IEffectAU.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// An effect of 13 parameters, each from -120 to 12 dB, with two default presets, so the restore
// has values, presets and a current preset that it could keep or spoil.
class FuzzAU : public IEffectAU {
public:
    FuzzAU()
        : IEffectAU(IEffectInstanceInfo(), 13, "1-1-0 2-2-0", 2, "Effect", "Product", "Maker",
                    0x00050505, 0x70716539, 0x4372566E, 2048, false, false, false) {
        for (int i = 0; i < 13; ++i) GetParam(i)->InitDouble("Level", 0.0, -120.0, 12.0, 0.1, "dB");
        MakeDefaultPreset("First", 1);
        MakeDefaultPreset("Second", 1);
    }
};

// The factory that Entry hands to IEffectAUEntry; each call makes a new FuzzAU.
IEffectAU* Create() {
    return new FuzzAU();
}

ComponentResult Entry(ComponentParameters* params, void* storage) {
    return IEffectAUEntry(params, storage, &Create);
}

// Reads the fuzz bytes front to back; zeros once they run out.
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
    bool Done() const { return mPos >= mSize; }
    uint8_t Byte() { return mPos < mSize ? mData[mPos++] : 0; }
    // Clamps *n to the bytes left and returns where they start, so the caller learns how many it
    // really got: with 3 bytes left, an *n of 8 becomes 3; at the end *n becomes 0.
    const uint8_t* Take(size_t* n) {
        *n = std::min(*n, mSize - std::min(mPos, mSize));
        const uint8_t* p = mData + mPos;
        mPos += *n;
        return p;
    }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mPos = 0;
};

// A new value of a type the bytes choose.
CFTypeRef MakeValue(Bytes& in) {
    const uint8_t kind = in.Byte() % 5;
    // The length byte is read for every kind, numbers included. For data it is scaled by 4, so a
    // value can hold up to 1020 bytes.
    size_t n = kind == 3 ? static_cast<size_t>(in.Byte()) * 4 : in.Byte();
    if (kind == 0 || kind == 1) {
        int64_t bits = 0;
        size_t size = sizeof bits;
        // On short input only the bytes that remain are copied; the rest of bits stays zero.
        std::memcpy(&bits, in.Take(&size), size);
        if (kind == 0) return CFNumberCreate(nullptr, kCFNumberSInt64Type, &bits);
        double value = 0.0;
        std::memcpy(&value, &bits, sizeof value);
        return CFNumberCreate(nullptr, kCFNumberDoubleType, &value);
    }
    const uint8_t* bytes = in.Take(&n);
    // Invalid UTF-8 makes this null, and the caller then skips the key instead of storing
    // anything.
    if (kind == 2)
        return CFStringCreateWithBytes(nullptr, bytes, static_cast<CFIndex>(n),
                                       kCFStringEncodingUTF8, false);
    if (kind == 3) return CFDataCreate(nullptr, bytes, static_cast<CFIndex>(n));
    return CFArrayCreate(nullptr, nullptr, 0, &kCFTypeArrayCallBacks);
}

// Serialises the state, the presets and the current preset index into one byte vector, so a single
// comparison covers all three.
std::vector<uint8_t> Everything(IEffectAU& plug) {
    ByteChunk chunk;
    plug.SerializeState(&chunk);
    plug.SerializePresets(&chunk);
    const int idx = plug.GetCurrentPresetIdx();
    chunk.Put(&idx);
    return std::vector<uint8_t>(chunk.GetBytes(), chunk.GetBytes() + chunk.Size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Registered once for the whole run; each input opens and closes its own instance.
    static Component component = [] {
        ComponentDescription description = {0x61756678, 0x70716539, 0x4372566E, 0, 0};
        return RegisterComponentEntry(&Entry, &description, "Maker: Fuzz", 0x00050505);
    }();
    AudioUnit unit = nullptr;
    if (OpenAComponent(component, &unit) != noErr) std::abort();
    IEffectAU& plug = *static_cast<IEffectAU*>(GetComponentInstanceStorage(unit));
    CFDictionaryRef saved = nullptr;
    if (plug.GetState(&saved) != noErr) std::abort();
    // Changed after the save, so a refused restore that still applied the saved values would alter
    // the snapshot.
    plug.GetParam(1)->Set(-7.0);

    static const char* const kKeys[] = {"version", "type", "subtype", "manufacturer",
                                        "name",    "data", "extra"};
    // A mutable copy of the saved state: the fuzz bytes edit this copy, and saved itself is
    // untouched until it is released at the end.
    CFMutableDictionaryRef state = CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    const CFIndex n = CFDictionaryGetCount(saved);
    std::vector<const void*> keys(n), values(n);
    CFDictionaryGetKeysAndValues(saved, keys.data(), values.data());
    for (CFIndex i = 0; i < n; ++i) CFDictionarySetValue(state, keys[i], values[i]);
    Bytes in(data, size);
    while (!in.Done()) {
        const uint8_t op = in.Byte();
        // op % 7 picks the key, and a set top bit removes it: 0x85 gives 133 % 7 = 0, so "version"
        // is removed, while 0x05 stores a new value under "data".
        CFStringRef key = CFStringCreateWithCString(nullptr, kKeys[op % 7], kCFStringEncodingUTF8);
        if (op & 0x80) {
            CFDictionaryRemoveValue(state, key);
        } else {
            CFTypeRef value = MakeValue(in);
            if (value) {
                CFDictionarySetValue(state, key, value);
                CFRelease(value);
            }
        }
        CFRelease(key);
    }

    const std::vector<uint8_t> before = Everything(plug);
    // Only a refused dictionary is checked, since an accepted one may change anything; the second
    // snapshot is taken only when SetState fails.
    if (plug.SetState(state) != noErr && Everything(plug) != before) std::abort();
    CFRelease(state);
    CFRelease(saved);
    CloseComponent(unit);
    return 0;
}
