/*
 * Checks the class-info state and factory-preset paths of the adapter. GetState turns an open
 * instance into a six-entry dictionary holding its version, type, subtype, manufacturer, current
 * preset name and serialized data. SetState either restores that preset and then the data, or
 * refuses the dictionary with kAudioUnitErr_InvalidPropertyValue. Everything() packs values,
 * presets and the current preset index into one byte vector, so each test compares the whole
 * instance before and after a call. ChunkAU covers a plug-in whose own unserializer changes a
 * value before it fails. The last tests check the ownership and callbacks of the factory preset
 * array's records.
 */
#include "platform/mac/au/AUPresetRecord.h"
#include "tests/support/TestAU.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// The values, the presets and the current preset: what a restore may change.
std::vector<uint8_t> Everything(IEffectBase* plug) {
    // Serializes state, then presets, then the preset index into one chunk; comparing the
    // resulting vectors byte by byte shows any change to any of the three.
    ByteChunk chunk;
    plug->SerializeState(&chunk);
    plug->SerializePresets(&chunk);
    // The index is appended separately because two presets holding the same values would serialize
    // alike, so a restore that only switched preset would otherwise go unseen.
    const int idx = plug->GetCurrentPresetIdx();
    chunk.Put(&idx);
    return std::vector<uint8_t>(chunk.GetBytes(), chunk.GetBytes() + chunk.Size());
}

// A mutable copy of dictionary (the caller releases it).
CFMutableDictionaryRef CopyOf(CFDictionaryRef dictionary) {
    // The CFType callbacks make the copy retain every key and value it is given, so a case can
    // spoil its copy while the source dictionary stays intact for the next case.
    CFMutableDictionaryRef copy = CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    const CFIndex n = CFDictionaryGetCount(dictionary);
    std::vector<const void*> keys(n), values(n);
    CFDictionaryGetKeysAndValues(dictionary, keys.data(), values.data());
    for (CFIndex i = 0; i < n; ++i) CFDictionarySetValue(copy, keys[i], values[i]);
    return copy;
}

// The fixture opens TestAU through the Component Manager, gives each parameter a distinct value
// (parameter 2 gets -3.0), restores "Second" and then moves parameter 7 off the preset, so a saved
// state is never the same as simply reloading a preset.
class ClassInfo : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(OpenAComponent(TestComponent::Get(), &unit), noErr);
        plug = TestComponent::Plug(unit);
        for (int i = 0; i < TestAU::kParams; ++i) plug->GetParam(i)->Set(-1.5 * i);
        ASSERT_TRUE(plug->RestorePresetByName("Second"));
        plug->GetParam(7)->Set(-99.0); // the live values differ from the preset's
        // Cleared so each test sees only the log entries its own calls produce.
        plug->mLog.clear();
    }
    void TearDown() override { CloseComponent(unit); }

    // Reads a 32-bit integer entry by its UTF-8 key; the key string is created for the lookup and
    // released afterwards, and value starts at 0 so it has a defined value even if
    // CFNumberGetValue does not write it.
    SInt32 Number(CFDictionaryRef state, const char* key) {
        CFStringRef k = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
        SInt32 value = 0;
        CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(state, k)),
                         kCFNumberSInt32Type, &value);
        CFRelease(k);
        return value;
    }

    AudioUnit unit = nullptr;
    TestAU* plug = nullptr;
};

TEST_F(ClassInfo, RoundTripRestoresEveryValueAndThePreset) {
    CFDictionaryRef state = nullptr;
    ASSERT_EQ(plug->GetState(&state), noErr);
    ASSERT_NE(state, nullptr);
    // Exactly six entries, so any extra key in the dictionary fails the test.
    EXPECT_EQ(CFDictionaryGetCount(state), 6);
    EXPECT_EQ(Number(state, "version"), 0x00050505);
    EXPECT_EQ(Number(state, "type"), 0x61756678);
    EXPECT_EQ(Number(state, "subtype"), TestAU::kSubtype);
    EXPECT_EQ(Number(state, "manufacturer"), TestAU::kManufacturer);
    char name[32];
    ASSERT_TRUE(
        CFStringGetCString(static_cast<CFStringRef>(CFDictionaryGetValue(state, CFSTR("name"))),
                           name, sizeof name, kCFStringEncodingUTF8));
    EXPECT_STREQ(name, "Second");
    CFDataRef data = static_cast<CFDataRef>(CFDictionaryGetValue(state, CFSTR("data")));
    // The data holds 8 bytes per parameter and nothing more.
    ASSERT_EQ(CFDataGetLength(data), TestAU::kParams * 8);
    // The snapshot is taken right after GetState, while the instance still matches the dictionary.
    const std::vector<uint8_t> saved = Everything(plug);

    // Switching to "First" and setting every parameter to 1.0 means SetState has to change both
    // the preset index and the values to bring the snapshot back.
    ASSERT_TRUE(plug->RestorePresetByName("First"));
    for (int i = 0; i < TestAU::kParams; ++i) plug->GetParam(i)->Set(1.0);
    plug->mLog.clear();
    EXPECT_EQ(plug->SetState(state), noErr);
    EXPECT_EQ(Everything(plug), saved);
    // -99.0 belongs to no preset, so it can only come from the dictionary's data, which shows the
    // data is applied after the named preset.
    EXPECT_EQ(plug->GetParam(7)->Value(), -99.0);
    EXPECT_STREQ(plug->GetPresetName(plug->GetCurrentPresetIdx()), "Second");
    // The last logged step of a successful restore is the editor update.
    EXPECT_EQ(plug->mLog.back(), "GUI");
    CFRelease(state);
}

// Each case removes or corrupts one entry of a valid dictionary; SetState must refuse it without
// touching the values, the presets, the preset index or the log.
TEST_F(ClassInfo, RefusedDictionariesChangeNothing) {
    CFDictionaryRef good = nullptr;
    ASSERT_EQ(plug->GetState(&good), noErr);
    // One byte shorter than the kParams * 8 bytes a valid state holds.
    const std::vector<uint8_t> byteList(TestAU::kParams * 8 - 1, 0);
    CFDataRef shortData =
        CFDataCreate(nullptr, byteList.data(), static_cast<CFIndex>(byteList.size()));
    const SInt32 otherMaker = TestAU::kManufacturer + 1;
    CFNumberRef otherMakerNumber = CFNumberCreate(nullptr, kCFNumberSInt32Type, &otherMaker);
    const SInt32 firstName = 1;
    CFNumberRef numberName = CFNumberCreate(nullptr, kCFNumberSInt32Type, &firstName);

    struct Case {
        const char* what;
        std::function<void(CFMutableDictionaryRef)> spoil;
    };
    std::vector<Case> cases;
    for (const char* key : {"version", "type", "subtype", "manufacturer", "name", "data"})
        cases.push_back({key, [key](CFMutableDictionaryRef d) {
                             CFStringRef k =
                                 CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
                             CFDictionaryRemoveValue(d, k);
                             CFRelease(k);
                         }});
    // These lambdas capture locals by reference; they are only called inside this test, before the
    // CFRelease calls at its end.
    cases.push_back({"another manufacturer", [&](CFMutableDictionaryRef d) {
                         CFDictionarySetValue(d, CFSTR("manufacturer"), otherMakerNumber);
                     }});
    cases.push_back({"short data", [&](CFMutableDictionaryRef d) {
                         CFDictionarySetValue(d, CFSTR("data"), shortData);
                     }});
    cases.push_back({"name as a number", [&](CFMutableDictionaryRef d) {
                         CFDictionarySetValue(d, CFSTR("name"), numberName);
                     }});
    cases.push_back({"data as a string", [&](CFMutableDictionaryRef d) {
                         CFDictionarySetValue(d, CFSTR("data"), CFSTR("Second"));
                     }});
    cases.push_back({"type as a string", [&](CFMutableDictionaryRef d) {
                         CFDictionarySetValue(d, CFSTR("type"), CFSTR("aufx"));
                     }});

    // The instance now differs from good (preset "First", parameter 3 at 2.0), so a SetState that
    // applied any part of a dictionary before refusing it would change the snapshot.
    ASSERT_TRUE(plug->RestorePresetByName("First"));
    plug->GetParam(3)->Set(2.0);
    const std::vector<uint8_t> before = Everything(plug);
    plug->mLog.clear();
    for (const Case& c : cases) {
        // Each case gets a fresh copy, so exactly one corruption is in effect at a time.
        CFMutableDictionaryRef state = CopyOf(good);
        c.spoil(state);
        EXPECT_EQ(plug->SetState(state), kAudioUnitErr_InvalidPropertyValue) << c.what;
        EXPECT_EQ(Everything(plug), before) << c.what;
        CFRelease(state);
    }
    // A null pointer and a CF string passed as a dictionary must be refused the same way.
    EXPECT_EQ(plug->SetState(nullptr), kAudioUnitErr_InvalidPropertyValue);
    EXPECT_EQ(plug->SetState(reinterpret_cast<CFDictionaryRef>(CFSTR("data"))),
              kAudioUnitErr_InvalidPropertyValue);
    // An empty log shows that no refused call reached the plug-in's change notifications or the
    // editor.
    EXPECT_TRUE(plug->mLog.empty());
    CFRelease(numberName);
    CFRelease(otherMakerNumber);
    CFRelease(shortData);
    CFRelease(good);
}

// A plug-in that keeps its state as a chunk of its own: its one value, then
// a byte that must not be 0xFF. It sets the value before it looks at the
// byte, so a chunk it refuses has already changed the value.
class ChunkAU : public IEffectAU {
public:
    // One parameter in the range -120 to 12; preset "First" stores -6.0 and preset "Second" stores
    // 3.0, because each preset is taken from the value set just before it is made.
    ChunkAU()
        : IEffectAU(IEffectInstanceInfo(), 1, "2-2-0", 2, "Chunk", "Product", "Maker", 0x00050505,
                    TestAU::kSubtype, TestAU::kManufacturer, 0, false, true, false) {
        GetParam(0)->InitDouble("Level", 0.0, -120.0, 12.0, 0.1, "dB");
        GetParam(0)->Set(-6.0);
        MakeDefaultPreset("First", 1);
        GetParam(0)->Set(3.0);
        MakeDefaultPreset("Second", 1);
    }
    // Writes 9 bytes: the parameter as a double, then a readable byte of 1.
    bool SerializeState(ByteChunk* chunk) override {
        const double value = GetParam(0)->Value();
        const uint8_t readable = 1;
        return chunk->Put(&value) > 0 && chunk->Put(&readable) > 0;
    }
    // Returns the position after the byte it read, or -1 if the chunk is too short or the byte is
    // 0xFF; the value is stored before the byte is checked, so a rejected chunk has already
    // changed parameter 0.
    int UnserializeState(ByteChunk* chunk, int startPos) override {
        double value = 0.0;
        uint8_t readable = 0;
        const int pos = chunk->Get(&value, startPos);
        if (pos < 0) return -1;
        GetParam(0)->Set(value);
        const int end = chunk->Get(&readable, pos);
        return end < 0 || readable == 0xFF ? -1 : end;
    }
};

IEffectAU* CreateChunkAU() {
    return new ChunkAU();
}

// Component entry that routes every selector through IEffectAUEntry with the ChunkAU factory.
ComponentResult ChunkEntry(ComponentParameters* params, void* storage) {
    return IEffectAUEntry(params, storage, &CreateChunkAU);
}

// A copy of state naming preset name, with data holding value and the
// readable byte.
CFDictionaryRef ChunkState(CFDictionaryRef state, CFStringRef name, double value,
                           uint8_t readable) {
    // The 9 bytes copy the double in host byte order and then add the readable byte, which is the
    // layout ChunkAU::UnserializeState reads; the dictionary retains data, so the local reference
    // is released, and the caller releases the returned copy.
    CFMutableDictionaryRef copy = CopyOf(state);
    uint8_t bytes[9];
    std::memcpy(bytes, &value, 8);
    bytes[8] = readable;
    CFDataRef data = CFDataCreate(nullptr, bytes, sizeof bytes);
    CFDictionarySetValue(copy, CFSTR("data"), data);
    CFDictionarySetValue(copy, CFSTR("name"), name);
    CFRelease(data);
    return copy;
}

TEST(ClassInfoOfAChunk, AChunkThePlugInCannotReadChangesNothing) {
    const ComponentDescription description = {0x61756678, TestAU::kSubtype, TestAU::kManufacturer,
                                              0, 0};
    // Static, so the component is registered only once per process even if the test runs again.
    static Component component =
        RegisterComponentEntry(&ChunkEntry, &description, "Test: chunk", 1);
    AudioUnit unit = nullptr;
    ASSERT_EQ(OpenAComponent(component, &unit), noErr);
    IEffectAU* plug = static_cast<IEffectAU*>(GetComponentInstanceStorage(unit));
    ASSERT_TRUE(plug->RestorePresetByName("Second"));
    // -42.0 is neither -6.0 nor 3.0, so restoring a preset on its own would show up as a changed
    // value.
    plug->GetParam(0)->Set(-42.0); // neither preset's value
    CFDictionaryRef good = nullptr;
    ASSERT_EQ(plug->GetState(&good), noErr);
    // good is applied once first, so before records the instance exactly as a successful SetState
    // leaves it.
    EXPECT_EQ(plug->SetState(good), noErr);
    const std::vector<uint8_t> before = Everything(plug);

    // Naming the other preset, with a value the plug-in sets before it
    // refuses the chunk.
    CFDictionaryRef bad = ChunkState(good, CFSTR("First"), 7.0, 0xFF);
    // The plug-in sets 7.0 and switches to "First" before it rejects the byte, so unchanged bytes,
    // value and index (1, "Second") show that the adapter puts back what it had before.
    EXPECT_EQ(plug->SetState(bad), kAudioUnitErr_InvalidPropertyValue);
    EXPECT_EQ(Everything(plug), before);
    EXPECT_EQ(plug->GetParam(0)->Value(), -42.0);
    EXPECT_EQ(plug->GetCurrentPresetIdx(), 1);

    // The same dictionary with a readable chunk: the preset by name, then
    // the chunk's value over it.
    CFDictionaryRef readable = ChunkState(good, CFSTR("First"), 7.0, 1);
    // With the byte readable, the same dictionary selects "First" (index 0) and then writes 7.0
    // over that preset's -6.0.
    EXPECT_EQ(plug->SetState(readable), noErr);
    EXPECT_EQ(plug->GetCurrentPresetIdx(), 0);
    EXPECT_EQ(plug->GetParam(0)->Value(), 7.0);
    plug->RestorePresetByName("First");
    // Reloading "First" gives -6.0 again, so the restore changed the live value and not the stored
    // preset.
    EXPECT_EQ(plug->GetParam(0)->Value(), -6.0); // the preset itself unchanged
    CFRelease(readable);
    CFRelease(bad);
    CFRelease(good);
    EXPECT_EQ(CloseComponent(unit), noErr);
}

// TestAU is constructed directly rather than opened, so it has no component instance and both
// calls report invalidComponentID.
TEST(ClassInfoWithoutInstance, ReportsTheComponentInfoStatus) {
    TestAU plug;
    // Seeded with a non-null value so the test can see GetState write null to it.
    CFDictionaryRef state = reinterpret_cast<CFDictionaryRef>(1);
    EXPECT_EQ(plug.GetState(&state), invalidComponentID);
    EXPECT_EQ(state, nullptr);
    EXPECT_EQ(plug.SetState(nullptr), invalidComponentID);
}

// Each of the two presets becomes one AUPreset whose number is its index and whose name matches
// GetPresetName.
TEST(FactoryPresets, OneRecordPerPresetOwnedByTheArray) {
    TestAU plug;
    CFArrayRef presets = nullptr;
    ASSERT_EQ(plug.GetFactoryPresets(&presets), noErr);
    ASSERT_EQ(CFArrayGetCount(presets), 2);
    for (int i = 0; i < 2; ++i) {
        const AUPreset* preset = static_cast<const AUPreset*>(CFArrayGetValueAtIndex(presets, i));
        EXPECT_EQ(preset->presetNumber, i);
        char name[16];
        ASSERT_TRUE(
            CFStringGetCString(preset->presetName, name, sizeof name, kCFStringEncodingUTF8));
        EXPECT_STREQ(name, plug.GetPresetName(i));
        // The array holds the only reference to the record and its name.
        EXPECT_EQ(reinterpret_cast<const AUPresetRecord*>(preset)->mRetainCount, 1);
        EXPECT_EQ(CFGetRetainCount(preset->presetName), 1);
    }
    CFRelease(presets); // frees every record and name: the leak check sees any left
}

// Walks one record through the array callbacks: description text, equality, and a retain/release
// pair.
TEST(AUPresetRecords, RetainReleaseDescribeCompare) {
    CFStringRef warm = CFStringCreateWithCString(nullptr, "Warm", kCFStringEncodingUTF8);
    // A record with number 3 and the name "Warm".
    AUPresetRecord* record = AUPresetRecordCreate(kCFAllocatorDefault, 3, warm);
    ASSERT_NE(record, nullptr);
    CFRelease(warm); // the record holds its own copy
    CFStringRef text = kAUPresetArrayCallBacks.copyDescription(record);
    char described[128];
    ASSERT_TRUE(CFStringGetCString(text, described, sizeof described, kCFStringEncodingUTF8));
    EXPECT_STREQ(described, "AUPreset:\npreset number = 3\npreset name = Warm");
    CFRelease(text);

    // Equality needs both the number and the name to match; a record with no name is unequal to a
    // named one.
    AUPresetRecord* same = AUPresetRecordCreate(kCFAllocatorDefault, 3, CFSTR("Warm"));
    AUPresetRecord* otherNumber = AUPresetRecordCreate(kCFAllocatorDefault, 4, CFSTR("Warm"));
    AUPresetRecord* otherName = AUPresetRecordCreate(kCFAllocatorDefault, 3, CFSTR("Cold"));
    AUPresetRecord* unnamed = AUPresetRecordCreate(kCFAllocatorDefault, 3, nullptr);
    EXPECT_TRUE(kAUPresetArrayCallBacks.equal(record, same));
    EXPECT_FALSE(kAUPresetArrayCallBacks.equal(record, otherNumber));
    EXPECT_FALSE(kAUPresetArrayCallBacks.equal(record, otherName));
    EXPECT_FALSE(kAUPresetArrayCallBacks.equal(record, unnamed));

    // Retaining the record raises its own count to 2 and the name's CF retain count to 2; the
    // release below brings the record back to 1.
    kAUPresetArrayCallBacks.retain(kCFAllocatorDefault, record);
    EXPECT_EQ(record->mRetainCount, 2);
    EXPECT_EQ(CFGetRetainCount(record->mAUPreset.presetName), 2);
    kAUPresetArrayCallBacks.release(kCFAllocatorDefault, record);
    EXPECT_EQ(record->mRetainCount, 1);
    // One more release for each record brings its count to 0.
    for (AUPresetRecord* r : {record, same, otherNumber, otherName, unnamed})
        kAUPresetArrayCallBacks.release(kCFAllocatorDefault, r); // each freed at 0
}

} // namespace
