/*
 * Exercises the property interface of an effect Audio Unit through the calls a host makes,
 * checking status codes, reported sizes, writability, and the values that come back or get
 * applied. A fixture opens one unit per test from the test component and keeps the TestAU behind
 * it. Tests can then set a property through the host API and inspect the plug-in's state or its
 * call log directly. Parameterised suites cover GetPropertyInfo answers, short-buffer refusals and
 * stream-format acceptance. The remaining tests cover parameter texts, element names, presets,
 * host callbacks, editor and instrument properties; two of them build a TestAU directly and call
 * GetProperty on it without a component.
 */
#include "tests/support/TestAU.h"
#include "tests/support/TestAUHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using testau::FloatFormat;
using testau::SampleTime;

constexpr OSStatus kBadValue = kAudioUnitErr_InvalidPropertyValue;
constexpr OSStatus kBadProperty = kAudioUnitErr_InvalidProperty;
constexpr OSStatus kBadElement = kAudioUnitErr_InvalidElement;
constexpr UInt32 kGlobal = kAudioUnitScope_Global;
constexpr UInt32 kIn = kAudioUnitScope_Input;
constexpr UInt32 kOut = kAudioUnitScope_Output;

// Converts a CFString to std::string through a 256-byte buffer. A null string, or one whose UTF-8
// form with terminator does not fit, comes back as "(none)", which the tests use as the expected
// text for a name left unset.
std::string Text(CFStringRef string) {
    char text[256] = "?";
    if (!string || !CFStringGetCString(string, text, sizeof text, kCFStringEncodingUTF8))
        return "(none)";
    return text;
}

class PropertiesTest : public ::testing::Test {
protected:
    // Opens a fresh unit for every test, so property changes never carry over between tests. Then
    // clears the plug-in's log so that only calls made by the test itself are compared against
    // expected logs.
    void SetUp() override {
        ASSERT_EQ(OpenAComponent(TestComponent::Get(), &unit), noErr);
        plug = TestComponent::Plug(unit);
        plug->mLog.clear();
    }
    void TearDown() override { EXPECT_EQ(CloseComponent(unit), noErr); }

    // The size offered is the full size of *value, so for an array such as AUChannelInfo[2] the
    // unit gets room for the whole array; the size written back is discarded.
    template <class T> OSStatus Get(UInt32 id, UInt32 scope, UInt32 element, T* value) {
        UInt32 size = sizeof *value;
        return AudioUnitGetProperty(unit, id, scope, element, value, &size);
    }
    // Passes sizeof value as the data size, so the C++ type the caller picks decides the size: a
    // Float32 sample rate is sent as 4 bytes, which the unit refuses.
    template <class T> OSStatus Set(UInt32 id, UInt32 scope, UInt32 element, const T& value) {
        return AudioUnitSetProperty(unit, id, scope, element, &value, sizeof value);
    }

    AudioUnit unit = nullptr;
    TestAU* plug = nullptr;
};

// ---- What a host learns from GetPropertyInfo ----

struct InfoCase {
    UInt32 id, scope, element;
    OSStatus status;
    // Expected size on return; kUntouched on a refused row means the size is not checked at all.
    UInt32 size;
    // Expected writability; the test starts the flag at true, so every row expecting false proves
    // the unit cleared it.
    bool writable;
};

// Names the failing row in gtest output by its property, scope and element.
std::ostream& operator<<(std::ostream& os, const InfoCase& c) {
    return os << "property " << c.id << " scope " << c.scope << " element " << c.element;
}

class PropertyInfoTest : public PropertiesTest, public ::testing::WithParamInterface<InfoCase> {};

TEST_P(PropertyInfoTest, StatusSizeAndWritability) {
    const InfoCase& c = GetParam();
    // Starts the size at 0xDEAD, the same value as kUntouched, and writable at true, so the unit
    // must overwrite both for the expectations to pass.
    UInt32 size = 0xDEAD;
    Boolean writable = true;
    EXPECT_EQ(AudioUnitGetPropertyInfo(unit, c.id, c.scope, c.element, &size, &writable), c.status);
    // The size is checked on every success, and also on a refusal whose row gives a real size, as
    // ElementName at 8 or ParameterValueStrings at 0, where the unit writes a size even though it
    // fails; refused rows with kUntouched skip the check.
    if (c.status == noErr || c.size != 0xDEAD) {
        EXPECT_EQ(size, c.size);
    }
    EXPECT_EQ(writable != 0, c.writable);
}

// Marks a row whose returned size is not compared because the call is refused.
constexpr UInt32 kUntouched = 0xDEAD;

// Element 12 is the last parameter accepted and 13 the first refused, matching the 52-byte list of
// 13 four-byte IDs. The 40 bytes for StreamFormat are the size of an AudioStreamBasicDescription,
// and a bus element other than 0 or a scope other than input, output or global is refused.
INSTANTIATE_TEST_SUITE_P(
    TestAU, PropertyInfoTest,
    ::testing::Values(
        InfoCase{kAudioUnitProperty_ClassInfo, kIn, 0, noErr, 8, true},
        InfoCase{kAudioUnitProperty_MakeConnection, kIn, 0, noErr, 16, true},
        InfoCase{kAudioUnitProperty_MakeConnection, kOut, 0, kBadProperty, kUntouched, false},
        InfoCase{kAudioUnitProperty_SampleRate, kOut, 0, noErr, 8, true},
        InfoCase{kAudioUnitProperty_ParameterList, kGlobal, 0, noErr, 52, false},
        InfoCase{kAudioUnitProperty_ParameterList, kIn, 0, noErr, 0, false},
        InfoCase{kAudioUnitProperty_ParameterInfo, kGlobal, 12, noErr, 104, false},
        InfoCase{kAudioUnitProperty_ParameterInfo, kGlobal, 13, kBadElement, kUntouched, false},
        InfoCase{kAudioUnitProperty_ParameterInfo, kIn, 0, kBadProperty, kUntouched, false},
        InfoCase{kAudioUnitProperty_FastDispatch, kGlobal, 14, noErr, 8, false},
        InfoCase{kAudioUnitProperty_FastDispatch, kGlobal, 6, noErr, 8, false},
        InfoCase{kAudioUnitProperty_FastDispatch, kGlobal, 9, kBadElement, kUntouched, false},
        InfoCase{kAudioUnitProperty_StreamFormat, kIn, 0, noErr, 40, true},
        InfoCase{kAudioUnitProperty_StreamFormat, kGlobal, 0, noErr, 40, true},
        InfoCase{kAudioUnitProperty_StreamFormat, kIn, 1, kBadProperty, kUntouched, false},
        InfoCase{kAudioUnitProperty_StreamFormat, 3, 0, kBadProperty, kUntouched, false},
        InfoCase{kAudioUnitProperty_ElementCount, 7, 0, noErr, 4, false},
        InfoCase{kAudioUnitProperty_Latency, kGlobal, 0, noErr, 8, false},
        InfoCase{kAudioUnitProperty_Latency, kOut, 0, kBadProperty, kUntouched, false},
        InfoCase{kAudioUnitProperty_SupportedNumChannels, kGlobal, 0, noErr, 8, false},
        InfoCase{kAudioUnitProperty_MaximumFramesPerSlice, kGlobal, 0, noErr, 4, true},
        InfoCase{kAudioUnitProperty_ParameterValueStrings, kGlobal, 0, kBadProperty, 0, false},
        InfoCase{kAudioUnitProperty_ParameterValueStrings, kGlobal, 13, kBadElement, kUntouched,
                 false},
        InfoCase{kAudioUnitProperty_GetUIComponentList, kGlobal, 0, kBadProperty, kUntouched,
                 false},
        InfoCase{kAudioUnitProperty_AudioChannelLayout, kOut, 0, kBadValue, kUntouched, false},
        InfoCase{kAudioUnitProperty_TailTime, kGlobal, 0, noErr, 8, false},
        InfoCase{kAudioUnitProperty_BypassEffect, kGlobal, 0, noErr, 4, true},
        InfoCase{kAudioUnitProperty_LastRenderError, kGlobal, 0, noErr, 4, false},
        InfoCase{kAudioUnitProperty_SetRenderCallback, kIn, 0, noErr, 16, true},
        InfoCase{kAudioUnitProperty_SetRenderCallback, kIn, 1, kBadProperty, kUntouched, false},
        InfoCase{kAudioUnitProperty_SetRenderCallback, kOut, 0, kBadProperty, kUntouched, false},
        InfoCase{kAudioUnitProperty_FactoryPresets, kGlobal, 0, noErr, 8, false},
        InfoCase{kAudioUnitProperty_HostCallbacks, kGlobal, 0, noErr, 32, true},
        InfoCase{kAudioUnitProperty_HostCallbacks, kIn, 0, kBadProperty, kUntouched, false},
        InfoCase{kAudioUnitProperty_CurrentPreset, kGlobal, 0, noErr, 16, true},
        InfoCase{kAudioUnitProperty_PresentPreset, kGlobal, 0, noErr, 16, true},
        // The element name needs data to answer.
        InfoCase{kAudioUnitProperty_ElementName, kOut, 0, kBadProperty, 8, false},
        InfoCase{kAudioUnitProperty_CocoaUI, kGlobal, 0, kBadProperty, kUntouched, false},
        InfoCase{kAudioUnitProperty_SupportedChannelLayoutTags, kOut, 0, kBadProperty, kUntouched,
                 false},
        InfoCase{kAudioUnitProperty_ParameterStringFromValue, kGlobal, 0, noErr, 24, false},
        InfoCase{kAudioUnitProperty_ParameterIDName, kGlobal, 0, noErr, 16, false},
        InfoCase{kAudioUnitProperty_ParameterClumpName, kGlobal, 0, noErr, 16, false},
        InfoCase{kAudioUnitProperty_ParameterValueFromString, kGlobal, 0, noErr, 24, false},
        InfoCase{kMusicDeviceProperty_InstrumentCount, kGlobal, 0, kBadProperty, kUntouched, false},
        InfoCase{kAudioUnitProperty_OfflineRender, kGlobal, 0, kBadProperty, kUntouched, false},
        InfoCase{9999, kGlobal, 0, kBadProperty, kUntouched, false}));

// ---- Buffers too small for the value ----

struct ShortCase {
    // size is the full value size; each row is tried with a capacity of 0 and of one byte less.
    UInt32 id, scope, element, size;
};

class ShortBufferTest : public PropertiesTest, public ::testing::WithParamInterface<ShortCase> {};

TEST_P(ShortBufferTest, RefusedWithNothingWritten) {
    const ShortCase& c = GetParam();
    // c.size - 1 is unsigned, but every row lists a size of at least 4, so it never wraps; for
    // ParameterList with size 52 the capacities are 0 and 51.
    for (UInt32 capacity : {UInt32{0}, c.size - 1}) {
        unsigned char buffer[128];
        // Filling with 0xAB lets the loop below catch any byte the unit writes before refusing,
        // including a partial write of a value that did not fit.
        std::memset(buffer, 0xAB, sizeof buffer);
        UInt32 size = capacity;
        EXPECT_EQ(AudioUnitGetProperty(unit, c.id, c.scope, c.element, buffer, &size), kBadValue)
            << c.id << " with " << capacity;
        for (unsigned char b : buffer) ASSERT_EQ(b, 0xAB) << c.id;
    }
    // A missing size pointer counts as no room at all.
    unsigned char buffer[128];
    EXPECT_EQ(AudioUnitGetProperty(unit, c.id, c.scope, c.element, buffer, nullptr), kBadValue);
}

INSTANTIATE_TEST_SUITE_P(
    TestAU, ShortBufferTest,
    ::testing::Values(ShortCase{kAudioUnitProperty_ClassInfo, kGlobal, 0, 8},
                      ShortCase{kAudioUnitProperty_SampleRate, kGlobal, 0, 8},
                      ShortCase{kAudioUnitProperty_ParameterList, kGlobal, 0, 52},
                      ShortCase{kAudioUnitProperty_ParameterInfo, kGlobal, 0, 104},
                      ShortCase{kAudioUnitProperty_FastDispatch, kGlobal, 14, 8},
                      ShortCase{kAudioUnitProperty_StreamFormat, kIn, 0, 40},
                      ShortCase{kAudioUnitProperty_ElementCount, kIn, 0, 4},
                      ShortCase{kAudioUnitProperty_Latency, kGlobal, 0, 8},
                      ShortCase{kAudioUnitProperty_SupportedNumChannels, kGlobal, 0, 8},
                      ShortCase{kAudioUnitProperty_MaximumFramesPerSlice, kGlobal, 0, 4},
                      ShortCase{kAudioUnitProperty_TailTime, kGlobal, 0, 8},
                      ShortCase{kAudioUnitProperty_BypassEffect, kGlobal, 0, 4},
                      ShortCase{kAudioUnitProperty_LastRenderError, kGlobal, 0, 4},
                      ShortCase{kAudioUnitProperty_FactoryPresets, kGlobal, 0, 8},
                      ShortCase{kAudioUnitProperty_PresentPreset, kGlobal, 0, 16},
                      ShortCase{kAudioUnitProperty_ElementName, kOut, 0, 8},
                      ShortCase{kAudioUnitProperty_ParameterStringFromValue, kGlobal, 0, 24},
                      ShortCase{kAudioUnitProperty_ParameterIDName, kGlobal, 0, 16},
                      ShortCase{kAudioUnitProperty_ParameterValueFromString, kGlobal, 0, 24}));

// ---- Values ----

TEST_F(PropertiesTest, ParameterListChannelsLatencyAndCounts) {
    // Sixteen slots leave room beyond the 13 IDs, so the returned size, not the capacity, shows
    // how many were written: 52 bytes is 13 four-byte IDs, numbered 0 through 12.
    AudioUnitParameterID ids[16];
    UInt32 size = sizeof ids;
    ASSERT_EQ(AudioUnitGetProperty(unit, kAudioUnitProperty_ParameterList, kGlobal, 0, ids, &size),
              noErr);
    ASSERT_EQ(size, 52u);
    for (UInt32 i = 0; i < 13; ++i) EXPECT_EQ(ids[i], i);

    // Each AUChannelInfo is two SInt16 counts, so the 8 bytes GetPropertyInfo reports hold exactly
    // these two pairs, mono to mono and stereo to stereo.
    AUChannelInfo channels[2] = {};
    ASSERT_EQ(Get(kAudioUnitProperty_SupportedNumChannels, kGlobal, 0, &channels), noErr);
    EXPECT_EQ(channels[0].inChannels, 1);
    EXPECT_EQ(channels[0].outChannels, 1);
    EXPECT_EQ(channels[1].inChannels, 2);
    EXPECT_EQ(channels[1].outChannels, 2);

    Float64 seconds = 0;
    ASSERT_EQ(Get(kAudioUnitProperty_Latency, kGlobal, 0, &seconds), noErr);
    // Latency is reported in seconds: 2048 samples at the default 44100 Hz.
    EXPECT_DOUBLE_EQ(seconds, 2048.0 / 44100.0);
    // A tail of 441 samples at 44100 Hz is 441 / 44100 = 0.01 seconds.
    plug->SetTailSize(441);
    ASSERT_EQ(Get(kAudioUnitProperty_TailTime, kGlobal, 0, &seconds), noErr);
    EXPECT_DOUBLE_EQ(seconds, 0.01);

    // The unit reports one element in each of the global, input and output scopes, and zero for
    // scope 3, which still answers without error.
    for (auto [scope, count] :
         {std::pair<UInt32, UInt32>{kGlobal, 1}, {kIn, 1}, {kOut, 1}, {3, 0}}) {
        UInt32 n = 99;
        ASSERT_EQ(Get(kAudioUnitProperty_ElementCount, scope, 0, &n), noErr);
        EXPECT_EQ(n, count) << scope;
    }
    void* proc = nullptr;
    // FastDispatch takes the selector as its element; for the render selector the unit hands out
    // the address of IEffectAU::RenderProc.
    ASSERT_EQ(Get(kAudioUnitProperty_FastDispatch, kGlobal, kAudioUnitRenderSelect, &proc), noErr);
    EXPECT_EQ(proc, reinterpret_cast<void*>(&IEffectAU::RenderProc));
}

TEST(IEffectAUParameterInfo, UnitsFlagsAndClumps) {
    // Built directly rather than opened through the component, so properties are read with
    // GetProperty on the object.
    TestAU au("1-1-0 2-2-0", false, true);
    TestAU* plug = &au;
    // Mirrors the fixture's Get helper on the plug-in object; writability is requested but never
    // checked.
    const auto Get = [plug](UInt32 id, UInt32 scope, UInt32 element, auto* value) {
        UInt32 size = sizeof *value;
        Boolean writable = false;
        return plug->GetProperty(id, scope, element, &size, &writable, value);
    };
    // Params 3 and 5 share the group "Mix" and param 4 uses "Tone", with unit labels empty, "Hz"
    // and "%".
    plug->GetParam(3)->InitDouble("Plain", 0.5, 0.0, 1.0, 0.01, "", "Mix");
    plug->GetParam(4)->InitDouble("Tone", 0.5, 0.0, 1.0, 0.01, "Hz", "Tone");
    plug->GetParam(5)->InitDouble("Blend", 0.5, 0.0, 1.0, 0.01, "%", "Mix");
    struct Case {
        int param;
        UInt32 unit;
        const char* unitName;
        UInt32 clump;
    };
    // Expected clump IDs number groups from 1 in order of first use: "Mix" at param 3 becomes 1,
    // "Tone" at param 4 becomes 2, and param 5 reuses 1, while ungrouped parameters get 0. A
    // non-empty label gives CustomUnit with that label as unitName, but the empty label on param 3
    // gives Generic with no name.
    const Case cases[] = {{0, kAudioUnitParameterUnit_CustomUnit, "dB", 0},
                          {1, kAudioUnitParameterUnit_Indexed, nullptr, 0},
                          {2, kAudioUnitParameterUnit_Boolean, nullptr, 0},
                          {3, kAudioUnitParameterUnit_Generic, nullptr, 1},
                          {4, kAudioUnitParameterUnit_CustomUnit, "Hz", 2},
                          {5, kAudioUnitParameterUnit_CustomUnit, "%", 1}};
    for (const Case& c : cases) {
        AudioUnitParameterInfo info;
        ASSERT_EQ(Get(kAudioUnitProperty_ParameterInfo, kGlobal, c.param, &info), noErr);
        EXPECT_EQ(info.unit, c.unit) << c.param;
        EXPECT_EQ(Text(info.unitName), c.unitName ? c.unitName : "(none)") << c.param;
        EXPECT_EQ(info.clumpID, c.clump) << c.param;
        // The flag word is one fixed set of bits, plus one extra bit only for parameters that have
        // a clump.
        EXPECT_EQ(info.flags, 0xC8000010u | (c.clump ? 0x00100000u : 0u)) << c.param;
        EXPECT_STREQ(info.name, plug->GetParam(c.param)->GetName());
        EXPECT_EQ(Text(info.cfNameString), info.name);
        // The unit returns CF objects the caller owns, so each is released; unitName is null for
        // parameters without a label.
        if (info.unitName) CFRelease(info.unitName);
        CFRelease(info.cfNameString);
    }
    AudioUnitParameterInfo info;
    ASSERT_EQ(Get(kAudioUnitProperty_ParameterInfo, kGlobal, 0, &info), noErr);
    EXPECT_EQ(info.minValue, -120.0f);
    EXPECT_EQ(info.maxValue, 12.0f);
    EXPECT_EQ(info.defaultValue, -6.0f); // the current value
    CFRelease(info.unitName);
    CFRelease(info.cfNameString);

    // Asks for clump 2 by ID with a length of -1, which the IDName cases below show returns a name
    // whole; the answer is the group text "Tone".
    AudioUnitParameterNameInfo clump = {2, -1, nullptr};
    ASSERT_EQ(Get(kAudioUnitProperty_ParameterClumpName, kGlobal, 0, &clump), noErr);
    EXPECT_EQ(Text(clump.outName), "Tone");
    CFRelease(clump.outName);
    // Clump 0 means no group and 3 was never assigned; both refuse with PropertyNotInUse and leave
    // outName null, so nothing needs releasing.
    for (UInt32 id : {0u, 3u}) {
        clump = {id, -1, nullptr};
        EXPECT_EQ(Get(kAudioUnitProperty_ParameterClumpName, kGlobal, 0, &clump),
                  kAudioUnitErr_PropertyNotInUse);
        EXPECT_EQ(clump.outName, nullptr);
    }
}

TEST_F(PropertiesTest, ParameterTextsBothWays) {
    // A null inValue asks for the text of the parameter's current value, here -6 for param 0 shown
    // as "-6.0".
    AudioUnitParameterStringFromValue toText = {0, nullptr, nullptr};
    ASSERT_EQ(Get(kAudioUnitProperty_ParameterStringFromValue, kGlobal, 0, &toText), noErr);
    EXPECT_EQ(Text(toText.outString), "-6.0");
    CFRelease(toText.outString);
    const Float32 value = 3.5f;
    toText = {1, &value, nullptr};
    ASSERT_EQ(Get(kAudioUnitProperty_ParameterStringFromValue, kGlobal, 0, &toText), noErr);
    EXPECT_EQ(Text(toText.outString), "3.5");
    CFRelease(toText.outString);
    toText = {0, nullptr, nullptr};
    // Outside the global scope the call still returns noErr but leaves outString null, so there is
    // nothing to release.
    EXPECT_EQ(Get(kAudioUnitProperty_ParameterStringFromValue, kIn, 0, &toText), noErr);
    EXPECT_EQ(toText.outString, nullptr);
    // 13 is one past the last parameter ID.
    toText = {13, nullptr, nullptr};
    EXPECT_EQ(Get(kAudioUnitProperty_ParameterStringFromValue, kGlobal, 0, &toText),
              kAudioUnitErr_InvalidParameter);

    struct NameCase {
        SInt32 length;
        const char* name;
    };
    // The requested length cuts the name: -1 returns it whole, 3 keeps "Lev", and 0 gives an empty
    // string that still has to be released.
    for (NameCase c : {NameCase{-1, "Level"}, NameCase{3, "Lev"}, NameCase{0, ""}}) {
        AudioUnitParameterIDName name = {0, c.length, nullptr};
        ASSERT_EQ(Get(kAudioUnitProperty_ParameterIDName, kGlobal, 0, &name), noErr);
        EXPECT_EQ(Text(name.outName), c.name);
        CFRelease(name.outName);
    }

    // Display texts on param 2 make "On" parse to 1, and negated display on param 3 turns the
    // typed "2" into -2.
    plug->GetParam(2)->SetDisplayText(0, "Off");
    plug->GetParam(2)->SetDisplayText(1, "On");
    plug->GetParam(3)->SetNegateDisplay(true);
    struct ValueCase {
        AudioUnitParameterID param;
        const char* text;
        OSStatus status;
        Float32 value;
    };
    // Each refused text leaves outValue at the 99 it started with. Surrounding spaces are trimmed,
    // but trailing text as in "4dB", "inf", empty or all-whitespace input, and a word not in param
    // 2's display texts are refused.
    const ValueCase values[] = {{0, "-7.5", noErr, -7.5f},
                                {0, " 12 ", noErr, 12.0f},
                                {3, "2", noErr, -2.0f},
                                {2, "On", noErr, 1.0f},
                                {2, "Maybe", kBadValue, 99},
                                {0, "abc", kBadValue, 99},
                                {0, "4dB", kBadValue, 99},
                                {0, "", kBadValue, 99},
                                {0, "inf", kBadValue, 99},
                                {0, "   ", kBadValue, 99},
                                {0, "\t \t", kBadValue, 99},
                                {3, " ", kBadValue, 99},
                                {13, "1", kAudioUnitErr_InvalidParameter, 99}};
    for (const ValueCase& c : values) {
        CFStringRef text = CFStringCreateWithCString(nullptr, c.text, kCFStringEncodingUTF8);
        AudioUnitParameterValueFromString request = {c.param, text, 99};
        EXPECT_EQ(Get(kAudioUnitProperty_ParameterValueFromString, kGlobal, 0, &request), c.status)
            << c.text;
        EXPECT_EQ(request.outValue, c.value) << c.text;
        CFRelease(text);
    }

    CFArrayRef strings = nullptr;
    // For param 2 the strings are its two display texts in value order, so index 1 is "On".
    ASSERT_EQ(Get(kAudioUnitProperty_ParameterValueStrings, kGlobal, 2, &strings), noErr);
    ASSERT_EQ(CFArrayGetCount(strings), 2);
    EXPECT_EQ(Text(static_cast<CFStringRef>(CFArrayGetValueAtIndex(strings, 1))), "On");
    CFRelease(strings);
}

TEST_F(PropertiesTest, ElementNames) {
    struct Case {
        UInt32 scope, element;
        OSStatus status;
        const char* name;
    };
    // Output element 5 succeeds with an empty name while input element 2 is refused, and the
    // global scope has no element names at all; refusals leave name null, which Text shows as
    // "(none)".
    const Case cases[] = {
        {kOut, 0, noErr, "output"},      {kOut, 5, noErr, ""},
        {kIn, 0, noErr, "input"},        {kIn, 1, noErr, "aux input"},
        {kIn, 2, kBadElement, "(none)"}, {kGlobal, 0, kAudioUnitErr_InvalidScope, "(none)"}};
    for (const Case& c : cases) {
        CFStringRef name = nullptr;
        EXPECT_EQ(Get(kAudioUnitProperty_ElementName, c.scope, c.element, &name), c.status);
        EXPECT_EQ(Text(name), c.name) << c.scope << " " << c.element;
        if (name) CFRelease(name);
    }
}

// ---- Stream formats ----

struct FormatCase {
    const char* what;
    UInt32 scope;
    AudioStreamBasicDescription format;
    OSStatus status;
    int hostChannels; // after the call
    double rate;      // after the call
};

// Names each row in gtest output by its description.
std::ostream& operator<<(std::ostream& os, const FormatCase& c) {
    return os << c.what;
}

// Copies a format with its flags, bit depth and format ID replaced, so one FloatFormat yields each
// refused variant below.
AudioStreamBasicDescription With(AudioStreamBasicDescription format, UInt32 flags, UInt32 bits = 32,
                                 UInt32 id = kAudioFormatLinearPCM) {
    format.mFormatFlags = flags;
    format.mBitsPerChannel = bits;
    format.mFormatID = id;
    return format;
}

class StreamFormatTest : public PropertiesTest, public ::testing::WithParamInterface<FormatCase> {};

// The bus starts from a mono format at 48000 Hz, which a refused format
// leaves as it was: the unit still initialises.
TEST_P(StreamFormatTest, AcceptedOrRefused) {
    const FormatCase& c = GetParam();
    // Both sides start at mono 48000 Hz, so a refused change leaves a paired mono setup that still
    // initialises. An accepted format's rate, 44100 Hz in rows without an explicit rate, then
    // shows up as a change.
    const UInt32 other = c.scope == kIn ? kOut : kIn;
    ASSERT_EQ(Set(kAudioUnitProperty_StreamFormat, c.scope, 0, FloatFormat(1, 48000.0)), noErr);
    ASSERT_EQ(Set(kAudioUnitProperty_StreamFormat, other, 0, FloatFormat(1, 48000.0)), noErr);
    EXPECT_EQ(Set(kAudioUnitProperty_StreamFormat, c.scope, 0, c.format), c.status);
    // Only bus 0 of the scope under test is checked; on refusal its host channel count stays 1 and
    // the rate stays 48000.
    const IEffectAU::BusChannels* bus = c.scope == kIn ? plug->GetInBus(0) : plug->GetOutBus(0);
    EXPECT_EQ(bus->mNHostChannels, c.hostChannels);
    EXPECT_EQ(plug->GetSampleRate(), c.rate);
    // Initialising after a refusal shows the refused call left both buses paired and usable.
    if (c.status != noErr) {
        EXPECT_EQ(AudioUnitInitialize(unit), noErr);
    }
}

// A rate of 0 keeps 48000, and any other rate must be finite and within 8000 to 768000 Hz
// inclusive, else kBadValue. Channel counts other than 1 or 2 and the flag, bit-depth and
// format-ID variants are refused with kBadProperty instead.
INSTANTIATE_TEST_SUITE_P(
    TestAU, StreamFormatTest,
    ::testing::Values(
        FormatCase{"stereo in", kIn, FloatFormat(2), noErr, 2, 44100.0},
        FormatCase{"mono out", kOut, FloatFormat(1), noErr, 1, 44100.0},
        FormatCase{"rate 0 keeps the rate", kIn, FloatFormat(2, 0.0), noErr, 2, 48000.0},
        FormatCase{"non-mixable flag", kIn, With(FloatFormat(2), 0x69), noErr, 2, 44100.0},
        FormatCase{"lowest rate", kIn, FloatFormat(2, 8000.0), noErr, 2, 8000.0},
        FormatCase{"highest rate", kOut, FloatFormat(2, 768000.0), noErr, 2, 768000.0},
        FormatCase{"three channels", kIn, FloatFormat(3), kBadProperty, 1, 48000.0},
        FormatCase{"no channels", kIn, FloatFormat(0), kBadProperty, 1, 48000.0},
        FormatCase{"interleaved", kIn, With(FloatFormat(2), 0x09), kBadProperty, 1, 48000.0},
        FormatCase{"integer", kIn, With(FloatFormat(2), 0x2C), kBadProperty, 1, 48000.0},
        FormatCase{"integer flagged float too", kIn, With(FloatFormat(2), 0x2D), kBadProperty, 1,
                   48000.0},
        FormatCase{"big-endian", kIn, With(FloatFormat(2), 0x2B), kBadProperty, 1, 48000.0},
        FormatCase{"16 bits", kIn, With(FloatFormat(2), 0x29, 16), kBadProperty, 1, 48000.0},
        FormatCase{"not linear PCM", kIn, With(FloatFormat(2), 0x29, 32, 0x61616320), kBadProperty,
                   1, 48000.0},
        FormatCase{"negative rate", kIn, FloatFormat(2, -44100.0), kBadValue, 1, 48000.0},
        FormatCase{"rate not a number", kIn, FloatFormat(2, NAN), kBadValue, 1, 48000.0},
        FormatCase{"infinite rate", kOut, FloatFormat(2, INFINITY), kBadValue, 1, 48000.0},
        FormatCase{"1 Hz", kIn, FloatFormat(2, 1.0), kBadValue, 1, 48000.0},
        FormatCase{"below 8000 Hz", kOut, FloatFormat(2, 7999.0), kBadValue, 1, 48000.0},
        FormatCase{"above 768000 Hz", kIn, FloatFormat(2, 768001.0), kBadValue, 1, 48000.0},
        FormatCase{"1e12 Hz", kOut, FloatFormat(2, 1e12), kBadValue, 1, 48000.0}));

// The description filled for n channels in each layout; the unit takes the
// non-interleaved one for its buses and refuses the interleaved one.
TEST_F(PropertiesTest, StreamDescriptionsInEitherLayout) {
    struct Case {
        int channels;
        bool interleaved;
        UInt32 flags, bytesPerFrame;
        OSStatus asInput;
    };
    // A non-interleaved frame holds one 4-byte float per buffer whatever the channel count, while
    // an interleaved frame holds every channel: 2 × 4 = 8 and 6 × 4 = 24 bytes.
    const Case cases[] = {{2, false, 0x29, 4, noErr},
                          {1, false, 0x29, 4, noErr},
                          {2, true, 0x09, 8, kBadProperty},
                          {1, true, 0x09, 4, kBadProperty},
                          {6, true, 0x09, 24, kBadProperty}};
    for (const Case& c : cases) {
        AudioStreamBasicDescription format;
        // Filling with 0xA5 makes every field, mReserved included, show that it was written.
        std::memset(&format, 0xA5, sizeof format);
        IEffectAU::FillStreamDescription(&format, 48000.0, c.channels, c.interleaved);
        EXPECT_EQ(format.mSampleRate, 48000.0);
        EXPECT_EQ(format.mFormatID, kAudioFormatLinearPCM);
        EXPECT_EQ(format.mFormatFlags, c.flags);
        EXPECT_EQ(format.mBytesPerPacket, c.bytesPerFrame);
        EXPECT_EQ(format.mFramesPerPacket, 1u);
        EXPECT_EQ(format.mBytesPerFrame, c.bytesPerFrame);
        EXPECT_EQ(format.mChannelsPerFrame, static_cast<UInt32>(c.channels));
        EXPECT_EQ(format.mBitsPerChannel, 32u);
        EXPECT_EQ(format.mReserved, 0u);
        EXPECT_EQ(Set(kAudioUnitProperty_StreamFormat, kIn, 0, format), c.asInput)
            << c.channels << (c.interleaved ? " interleaved" : "");
    }
    // What the unit reports for a bus is the non-interleaved description.
    AudioStreamBasicDescription reported, described;
    // The last accepted description was mono non-interleaved at 48000 Hz, and the refused
    // interleaved ones after it left it in place, so the report must match it byte for byte.
    ASSERT_EQ(Get(kAudioUnitProperty_StreamFormat, kIn, 0, &reported), noErr);
    IEffectAU::FillStreamDescription(&described, 48000.0, 1, false);
    EXPECT_EQ(std::memcmp(&reported, &described, sizeof reported), 0);
}

TEST_F(PropertiesTest, StreamFormatRateChangeResetsAndBusesPairOnceInitialised) {
    // Moving from the default 44100 to 48000 Hz changes the unit's rate and resets the plug-in
    // once.
    ASSERT_EQ(Set(kAudioUnitProperty_StreamFormat, kIn, 0, FloatFormat(2, 48000.0)), noErr);
    EXPECT_EQ(plug->GetSampleRate(), 48000.0);
    EXPECT_EQ(plug->mLog, std::vector<std::string>{"Reset"});
    plug->mLog.clear();
    ASSERT_EQ(Set(kAudioUnitProperty_StreamFormat, kOut, 0, FloatFormat(2, 48000.0)), noErr);
    EXPECT_TRUE(plug->mLog.empty()); // the same rate again

    AudioStreamBasicDescription format = {};
    // The output reports the stereo format just set, in the non-interleaved layout of 4 bytes per
    // frame.
    ASSERT_EQ(Get(kAudioUnitProperty_StreamFormat, kOut, 0, &format), noErr);
    EXPECT_EQ(format.mSampleRate, 48000.0);
    EXPECT_EQ(format.mFormatFlags, 0x29u);
    EXPECT_EQ(format.mChannelsPerFrame, 2u);
    EXPECT_EQ(format.mBytesPerFrame, 4u);

    // Before initialising either side may change alone; after it, only to a
    // count that pairs with the other side.
    ASSERT_EQ(AudioUnitInitialize(unit), noErr);
    // With the input stereo after initialising, mono output is refused and the output keeps 2 host
    // channels, while stereo still pairs.
    EXPECT_EQ(Set(kAudioUnitProperty_StreamFormat, kOut, 0, FloatFormat(1)), kBadProperty);
    EXPECT_EQ(plug->GetOutBus(0)->mNHostChannels, 2);
    EXPECT_EQ(Set(kAudioUnitProperty_StreamFormat, kOut, 0, FloatFormat(2)), noErr);
}

// ---- Setting ----

struct ListenerLog {
    // Lets the listener read the plug-in's rate at the moment it is called.
    TestAU* plug;
    std::vector<double> ratesSeen;
};

// Records the rate seen during each notification; comparing against the rate being set shows
// whether listeners run before or after the change.
void RateListener(void* refCon, AudioUnit, AudioUnitPropertyID, AudioUnitScope, AudioUnitElement) {
    ListenerLog* log = static_cast<ListenerLog*>(refCon);
    log->ratesSeen.push_back(log->plug->GetSampleRate());
}

TEST_F(PropertiesTest, SampleRateIsCheckedAndListenersHearFirst) {
    ListenerLog log{plug, {}};
    AudioUnitAddPropertyListener(unit, kAudioUnitProperty_SampleRate, RateListener, &log);
    // Zero is refused here, unlike in a stream format, where it keeps the current rate.
    for (Float64 bad : {0.0, -48000.0, double(NAN), double(INFINITY), 1.0, 7999.0, 768001.0, 1e12})
        EXPECT_EQ(Set(kAudioUnitProperty_SampleRate, kGlobal, 0, bad), kBadValue) << bad;
    const Float32 shortValue = 48000.0f;
    // A Float32 sends only 4 bytes and the null pointer sends no data; both are refused as bad
    // values.
    EXPECT_EQ(Set(kAudioUnitProperty_SampleRate, kGlobal, 0, shortValue), kBadValue);
    EXPECT_EQ(AudioUnitSetProperty(unit, kAudioUnitProperty_SampleRate, kGlobal, 0, nullptr, 8),
              kBadValue);
    // None of the refused calls reset the plug-in or moved its rate off 44100.
    EXPECT_EQ(plug->GetSampleRate(), 44100.0);
    EXPECT_TRUE(plug->mLog.empty());

    EXPECT_EQ(Set(kAudioUnitProperty_SampleRate, kGlobal, 0, Float64{96000.0}), noErr);
    EXPECT_EQ(plug->GetSampleRate(), 96000.0);
    EXPECT_EQ(plug->mLog, std::vector<std::string>{"Reset"});
    // Every call was heard, each before it was applied.
    EXPECT_EQ(log.ratesSeen, std::vector<double>(11, 44100.0));
    // Both ends of the range are accepted, so the limits are inclusive.
    for (Float64 edge : {8000.0, 768000.0}) {
        EXPECT_EQ(Set(kAudioUnitProperty_SampleRate, kGlobal, 0, edge), noErr);
        EXPECT_EQ(plug->GetSampleRate(), edge);
    }
}

TEST_F(PropertiesTest, SimpleSettings) {
    // A request of 0x80000000 frames is refused and leaves the block size at 512.
    EXPECT_EQ(Set(kAudioUnitProperty_MaximumFramesPerSlice, kGlobal, 0, UInt32{512}), noErr);
    EXPECT_EQ(plug->GetBlockSize(), 512);
    EXPECT_EQ(Set(kAudioUnitProperty_MaximumFramesPerSlice, kGlobal, 0, UInt32{0x80000000}),
              kBadValue);
    EXPECT_EQ(plug->GetBlockSize(), 512);
    UInt32 frames = 0;
    EXPECT_EQ(Get(kAudioUnitProperty_MaximumFramesPerSlice, kGlobal, 0, &frames), noErr);
    EXPECT_EQ(frames, 512u);

    plug->mLog.clear();
    // Bypassing deactivates and then resets the plug-in, in that order.
    EXPECT_EQ(Set(kAudioUnitProperty_BypassEffect, kGlobal, 0, UInt32{1}), noErr);
    EXPECT_TRUE(plug->IsBypassed());
    EXPECT_EQ(plug->mLog, (std::vector<std::string>{"Deactivate", "Reset"}));
    UInt32 bypass = 0;
    EXPECT_EQ(Get(kAudioUnitProperty_BypassEffect, kGlobal, 0, &bypass), noErr);
    EXPECT_EQ(bypass, 1u);

    EXPECT_EQ(Set(kAudioUnitProperty_OfflineRender, kGlobal, 0, UInt32{1}), noErr);
    EXPECT_TRUE(plug->IsRenderingOffline());

    // Selecting preset 1 through PresentPreset makes CurrentPreset report it with its factory name
    // "Second", which the caller must release.
    EXPECT_EQ(Set(kAudioUnitProperty_PresentPreset, kGlobal, 0, AUPreset{1, nullptr}), noErr);
    AUPreset preset = {};
    EXPECT_EQ(Get(kAudioUnitProperty_CurrentPreset, kGlobal, 0, &preset), noErr);
    EXPECT_EQ(preset.presetNumber, 1);
    EXPECT_EQ(Text(preset.presetName), "Second");
    CFRelease(preset.presetName);

    CFStringRef name = CFStringCreateWithCString(nullptr, "Some Host", kCFStringEncodingUTF8);
    // The version fields given here must come out of GetHostVersion as 0x20103.
    AUHostIdentifier host = {name, {2, 0x13, 0, 0}};
    EXPECT_EQ(Set(kAudioUnitProperty_AUHostIdentifier, kGlobal, 0, host), noErr);
    EXPECT_EQ(plug->GetHostVersion(), 0x20103);
    CFRelease(name);

    // Read-only and unknown properties refuse a set with kBadProperty, whatever the value.
    for (UInt32 id :
         {UInt32{kAudioUnitProperty_Latency}, UInt32{kAudioUnitProperty_TailTime}, UInt32{9999}})
        EXPECT_EQ(Set(id, kGlobal, 0, Float64{1.0}), kBadProperty) << id;
}

// Tempo the callback reports; kept global because the callbacks below pass a null user-data
// pointer.
Float64 gTempo = 0;
OSStatus BeatAndTempo(void*, Float64* beat, Float64* tempo) {
    *beat = 3;
    *tempo = gTempo;
    return noErr;
}

TEST_F(PropertiesTest, HostCallbacksAreGlobalOnly) {
    HostCallbackInfo callbacks = {nullptr, BeatAndTempo, nullptr, nullptr};
    gTempo = 97.0;
    // The input scope is refused, so the plug-in keeps its default tempo of 120; after the global
    // set it reads 97 through BeatAndTempo.
    EXPECT_EQ(Set(kAudioUnitProperty_HostCallbacks, kIn, 0, callbacks), kBadProperty);
    EXPECT_EQ(plug->GetTempo(), 120.0);
    EXPECT_EQ(Set(kAudioUnitProperty_HostCallbacks, kGlobal, 0, callbacks), noErr);
    EXPECT_EQ(plug->GetTempo(), 97.0);
}

TEST_F(PropertiesTest, ClassInfoRoundTripAndFactoryPresets) {
    CFDictionaryRef state = nullptr;
    // The state is captured with param 0 at -6; after param 0 moves to -40, setting the same
    // dictionary back restores -6.
    ASSERT_EQ(Get(kAudioUnitProperty_ClassInfo, kGlobal, 0, &state), noErr);
    ASSERT_NE(state, nullptr);
    plug->GetParam(0)->Set(-40.0);
    EXPECT_EQ(Set(kAudioUnitProperty_ClassInfo, kGlobal, 0, state), noErr);
    EXPECT_EQ(plug->GetParam(0)->Value(), -6.0);
    CFRelease(state);
    // A CF object that is not a dictionary is refused as a bad value.
    CFStringRef notADictionary = CFStringCreateWithCString(nullptr, "x", kCFStringEncodingUTF8);
    EXPECT_EQ(Set(kAudioUnitProperty_ClassInfo, kGlobal, 0, notADictionary), kBadValue);
    CFRelease(notADictionary);

    CFArrayRef presets = nullptr;
    ASSERT_EQ(Get(kAudioUnitProperty_FactoryPresets, kGlobal, 0, &presets), noErr);
    EXPECT_EQ(CFArrayGetCount(presets), 2);
    CFRelease(presets);
}

TEST_F(PropertiesTest, EditorPropertiesNeedAnEditorAndTheBundle) {
    AudioUnitCocoaViewInfo view = {};
    // Without an editor the Cocoa view is refused.
    EXPECT_EQ(Get(kAudioUnitProperty_CocoaUI, kGlobal, 0, &view), kBadProperty);
    // Once graphics are attached, GetUIComponentList describes the view component using the test
    // unit's own subtype and manufacturer.
    plug->AttachGraphics(new NullGraphics);
    ComponentDescription description = {};
    ASSERT_EQ(Get(kAudioUnitProperty_GetUIComponentList, kGlobal, 0, &description), noErr);
    EXPECT_EQ(description.componentType, 0x61757677u);
    EXPECT_EQ(description.componentSubType, static_cast<OSType>(TestAU::kSubtype));
    EXPECT_EQ(description.componentManufacturer, static_cast<OSType>(TestAU::kManufacturer));

    // With a temporary bundle present as well, CocoaUI answers with 16 read-only bytes naming the
    // view class and the bundle folder.
    testau::TempBundle bundle("org.stemvolta.test");
    ASSERT_TRUE(bundle.Ok());
    UInt32 size = 0;
    Boolean writable = true;
    ASSERT_EQ(
        AudioUnitGetPropertyInfo(unit, kAudioUnitProperty_CocoaUI, kGlobal, 0, &size, &writable),
        noErr);
    EXPECT_EQ(size, 16u);
    EXPECT_FALSE(writable);
    ASSERT_EQ(Get(kAudioUnitProperty_CocoaUI, kGlobal, 0, &view), noErr);
    EXPECT_EQ(Text(view.mCocoaAUViewClass[0]), "Test_View");
    CFStringRef path =
        CFURLCopyFileSystemPath(view.mCocoaAUViewBundleLocation, kCFURLPOSIXPathStyle);
    EXPECT_EQ(Text(path), bundle.Folder());
    CFRelease(path);
    // Both returned CF objects belong to the caller.
    CFRelease(view.mCocoaAUViewBundleLocation);
    CFRelease(view.mCocoaAUViewClass[0]);
}

TEST(IEffectAUInstrument, ChannelLayoutTagsAndInstrumentCount) {
    // Built directly, so properties are read with GetProperty on the object.
    TestAU plug("0-5-0", true);
    UInt32 tag = 0, size = sizeof tag;
    Boolean writable = false;
    struct Case {
        UInt32 scope, element;
        OSStatus status;
        UInt32 tag;
    };
    // Output elements 0 and 2 each report a single stereo or mono tag, and element 3 is refused as
    // invalid. The input and global scopes refuse the property, and every failure leaves tag at 0.
    const Case cases[] = {{kOut, 0, noErr, kAudioChannelLayoutTag_Stereo},
                          {kOut, 2, noErr, kAudioChannelLayoutTag_Mono},
                          {kOut, 3, kBadElement, 0},
                          {kIn, 0, kBadProperty, 0},
                          {kGlobal, 0, kBadProperty, 0}};
    for (const Case& c : cases) {
        // Reset on each pass so a value left by an earlier row cannot make a refused one pass.
        tag = 0;
        size = sizeof tag;
        EXPECT_EQ(plug.GetProperty(kAudioUnitProperty_SupportedChannelLayoutTags, c.scope,
                                   c.element, &size, &writable, &tag),
                  c.status)
            << c.scope << " " << c.element;
        EXPECT_EQ(tag, c.tag);
    }
    UInt32 count = 0;
    size = sizeof count;
    EXPECT_EQ(plug.GetProperty(kMusicDeviceProperty_InstrumentCount, kGlobal, 0, &size, &writable,
                               &count),
              noErr);
    // The unit reports a single instrument.
    EXPECT_EQ(count, 1u);
}

} // namespace
