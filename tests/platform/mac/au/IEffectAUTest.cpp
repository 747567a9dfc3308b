/*
 * Checks the Audio Unit adapter the way a host drives it: through component selectors, AudioUnit
 * and MusicDevice calls, host callbacks and the entry function. AdapterTest opens TestAU for each
 * test, clears its log and the recorded listener events, and Call sends a raw selector with long
 * arguments. Most tests make a call, then read back TestAU's log, its parameter values or the
 * recorded events to see what reached the plug-in and in what order. The entry tests pass a
 * factory directly to IEffectAUEntry to check how missing instances, thrown errors and failing
 * allocations turn into status codes. The thread tests open and close instances concurrently and
 * measure whether plug-ins are ever built at the same time.
 */
#include "tests/support/AllocFailure.h"
#include "tests/support/TestAU.h"
#include "tests/support/TestAUHost.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opens TestAU through the Component Manager, as a host does, and closes it.
class AdapterTest : public ::testing::Test {
protected:
    // Clears both the plug-in's log and the recorded listener events so each test starts with
    // empty records.
    void SetUp() override {
        ASSERT_EQ(OpenAComponent(TestComponent::Get(), &unit), noErr);
        plug = TestComponent::Plug(unit);
        ASSERT_NE(plug, nullptr);
        plug->mLog.clear();
        AUEventListenerCompatClearRecord();
    }
    void TearDown() override { EXPECT_EQ(CloseComponent(unit), noErr); }

    // Hands CallComponent the argument count and a pointer to the initializer list's contiguous
    // storage; every argument is passed as a long.
    ComponentResult Call(SInt16 selector, std::initializer_list<long> args = {}) {
        return CallComponent(unit, selector, static_cast<int>(args.size()), args.begin());
    }

    AudioUnit unit = nullptr;
    TestAU* plug = nullptr;
};

TEST_F(AdapterTest, OpenIdentifiesTheHostAndStoresTheInstance) {
    EXPECT_EQ(plug->GetComponentInstance(), unit);
    // The test program's folder is no bundle with an identifier.
    EXPECT_EQ(plug->GetHost(), kHostUnknown);
    EXPECT_STREQ(plug->GetBundleID(), "org.stemvolta.test");
    EXPECT_STREQ(plug->GetCocoaViewFactoryClassName(), "Test_View");
    // The version selector returns the version number TestAU is built with, the same value the
    // state tests expect under the version key.
    EXPECT_EQ(Call(kComponentVersionSelect), 0x00050505);
}

// Scans selectors from -10 to 20: only 1 to 17, minus 8, 12 and 13, report support.
TEST_F(AdapterTest, CanDoAndUnsupportedSelectors) {
    for (int selector = -10; selector <= 20; ++selector) {
        const bool supported =
            selector >= 1 && selector <= 17 && selector != 8 && selector != 12 && selector != 13;
        EXPECT_EQ(Call(kComponentCanDoSelect, {selector}), supported ? 1 : 0) << selector;
    }
    // CanDo reports 0 for the MIDI event selector even though MidiSelectors shows that calling it
    // succeeds.
    EXPECT_EQ(Call(kComponentCanDoSelect, {kMusicDeviceMIDIEventSelect}), 0);

    // Unsupported selectors, negative ones, gaps in the range and values above it, all return
    // badComponentSelector.
    for (int selector : {-5, -10, 8, 12, 13, 19, 20, 0x100, 0x107})
        EXPECT_EQ(Call(static_cast<SInt16>(selector)), badComponentSelector) << selector;
    // Preparing and releasing an instrument, and stopping a note, succeed without producing any
    // log entry.
    for (int selector : {kMusicDevicePrepareInstrumentSelect, kMusicDeviceReleaseInstrumentSelect})
        EXPECT_EQ(Call(static_cast<SInt16>(selector), {0}), noErr);
    EXPECT_EQ(MusicDeviceStopNote(unit, 0, 60, 0), noErr);
    EXPECT_TRUE(plug->mLog.empty());
}

// Initializing calls OnParamChange for every parameter in index order and then Activate; Reset and
// Uninitialize log Reset and then Deactivate.
TEST_F(AdapterTest, InitializeResetAndUninitialize) {
    EXPECT_EQ(AudioUnitInitialize(unit), noErr);
    EXPECT_TRUE(plug->IsInitialized());
    std::vector<std::string> expected;
    for (int i = 0; i < TestAU::kParams; ++i)
        expected.push_back("OnParamChange " + std::to_string(i));
    expected.push_back("Activate");
    EXPECT_EQ(plug->mLog, expected);
    plug->mLog.clear();
    EXPECT_EQ(AudioUnitReset(unit, kAudioUnitScope_Global, 0), noErr);
    EXPECT_EQ(AudioUnitUninitialize(unit), noErr);
    EXPECT_FALSE(plug->IsInitialized());
    EXPECT_EQ(plug->mLog, (std::vector<std::string>{"Reset", "Deactivate"}));
}

// A control that notes in the plug-in's log the values handed to it.
class LoggingControl : public IControl {
public:
    LoggingControl(TestAU* plug, int paramIdx)
        : IControl(plug, IRECT(0, 0, 1, 1), paramIdx), mPlug(plug) {}
    void SetValueFromPlug(double value) override {
        char text[64];
        std::snprintf(text, sizeof text, "GUI %.4f", value);
        mPlug->mLog.push_back(text);
        IControl::SetValueFromPlug(value);
    }
    bool Draw(IGraphics*) override { return true; }
    RAS_IBitmap* GetOverlayBitmap() override { return nullptr; }
    void OnHook() override {}

private:
    TestAU* mPlug;
};

// The control is attached to parameter 3 only, so the log shows that a parameter change reaches
// only that parameter's controls.
TEST_F(AdapterTest, SetParameterClampsUpdatesTheEditorThenThePlugIn) {
    auto* graphics = new NullGraphics;
    graphics->AttachControl(new LoggingControl(plug, 3));
    plug->AttachGraphics(graphics);
    struct Case {
        Float32 value;
        double stored;
    } cases[] = {
        {-6.5f, -6.5}, {-500.0f, -120.0}, {40.0f, 12.0}, {INFINITY, 12.0}, {-INFINITY, -120.0}};
    for (const Case& c : cases) {
        plug->mLog.clear();
        EXPECT_EQ(AudioUnitSetParameter(unit, 3, kAudioUnitScope_Global, 0, c.value, 0), noErr);
        EXPECT_EQ(plug->GetParam(3)->Value(), c.stored) << c.value;
        // Only the parameter's own controls hear of it, with the clamped value.
        char gui[64];
        // The editor receives the normalized form of the clamped value, and it receives it before
        // the plug-in's OnParamChange.
        std::snprintf(gui, sizeof gui, "GUI %.4f", plug->GetParam(3)->GetNormalized());
        EXPECT_EQ(plug->mLog, (std::vector<std::string>{gui, "OnParamChange 3"}));
        AudioUnitParameterValue read = 0;
        EXPECT_EQ(AudioUnitGetParameter(unit, 3, kAudioUnitScope_Global, 0, &read), noErr);
        // Reading the parameter back returns the stored, clamped value converted to Float32.
        EXPECT_EQ(read, static_cast<Float32>(c.stored));
    }
}

// Parameter 2 is set to -3.0 first so the test can see that none of the bad calls changes it.
TEST_F(AdapterTest, BadParameterCallsChangeNothing) {
    plug->GetParam(2)->Set(-3.0);
    struct Case {
        UInt32 idx;
        AudioUnitScope scope;
        Float32 value;
        OSStatus status;
    } cases[] = {
        {2, kAudioUnitScope_Input, 1.0f, kAudioUnitErr_InvalidProperty},
        {2, kAudioUnitScope_Output, 1.0f, kAudioUnitErr_InvalidProperty},
        {TestAU::kParams, kAudioUnitScope_Global, 1.0f, kAudioUnitErr_InvalidParameter},
        {0xFFFFFFFF, kAudioUnitScope_Global, 1.0f, kAudioUnitErr_InvalidParameter},
        {2, kAudioUnitScope_Global, NAN, kAudioUnitErr_InvalidPropertyValue},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AudioUnitSetParameter(unit, c.idx, c.scope, 0, c.value, 0), c.status) << c.idx;
        // The NaN case is not read back, because getting a valid index in the global scope
        // succeeds.
        if (c.status != kAudioUnitErr_InvalidPropertyValue) {
            AudioUnitParameterValue read = 0;
            EXPECT_EQ(AudioUnitGetParameter(unit, c.idx, c.scope, 0, &read), c.status);
        }
    }
    EXPECT_EQ(plug->GetParam(2)->Value(), -3.0);
    EXPECT_TRUE(plug->mLog.empty());
    // A null destination for the value gives paramErr.
    EXPECT_EQ(AudioUnitGetParameter(unit, 2, kAudioUnitScope_Global, 0, nullptr), paramErr);
}

// Builds a zero-filled immediate event for one parameter; scope defaults to 0.
AudioUnitParameterEvent Immediate(UInt32 parameter, Float32 value, AudioUnitScope scope = 0) {
    AudioUnitParameterEvent event = {};
    event.scope = scope;
    event.parameter = parameter;
    event.eventType = kParameterEvent_Immediate;
    event.eventValues.immediate.value = value;
    return event;
}

// Immediate events are applied in the order given, and the ramped event for parameter 1 is
// skipped, leaving it at 0.0.
TEST_F(AdapterTest, ScheduledParameters) {
    AudioUnitParameterEvent ramp = Immediate(1, -20.0f);
    ramp.eventType = kParameterEvent_Ramped;
    ramp.eventValues.ramp = {0, 64, -20.0f, -30.0f};
    const AudioUnitParameterEvent applied[] = {Immediate(0, -10.0f), ramp, Immediate(2, -40.0f)};
    EXPECT_EQ(AudioUnitScheduleParameters(unit, applied, 3), noErr);
    EXPECT_EQ(plug->GetParam(0)->Value(), -10.0);
    EXPECT_EQ(plug->GetParam(1)->Value(), 0.0); // ramps are skipped
    EXPECT_EQ(plug->GetParam(2)->Value(), -40.0);

    // A bad event stops the loop with its status.
    const AudioUnitParameterEvent stopped[] = {
        Immediate(3, -1.0f), Immediate(4, -2.0f, kAudioUnitScope_Input), Immediate(5, -3.0f)};
    EXPECT_EQ(AudioUnitScheduleParameters(unit, stopped, 3), kAudioUnitErr_InvalidProperty);
    EXPECT_EQ(plug->GetParam(3)->Value(), -1.0);
    EXPECT_EQ(plug->GetParam(5)->Value(), 0.0);
    // An out-of-range index as the first event stops the loop before parameter 6 is set.
    const AudioUnitParameterEvent outOfRange[] = {Immediate(99, 0.0f), Immediate(6, -3.0f)};
    EXPECT_EQ(AudioUnitScheduleParameters(unit, outOfRange, 2), kAudioUnitErr_InvalidParameter);
    EXPECT_EQ(plug->GetParam(6)->Value(), 0.0);
    // With a count of 0 a null list is accepted; with a count of 2 it gives paramErr.
    EXPECT_EQ(AudioUnitScheduleParameters(unit, nullptr, 0), noErr);
    EXPECT_EQ(AudioUnitScheduleParameters(unit, nullptr, 2), paramErr);
}

// Collects the calls a listener receives; plug lets ListenerA read the latency at the moment it is
// called.
struct ListenerLog {
    std::vector<std::string> calls;
    TestAU* plug = nullptr;
};

// Logs the property id, scope, element and the plug-in's current latency as "A id scope element
// latency".
void ListenerA(void* refCon, AudioUnit, AudioUnitPropertyID id, AudioUnitScope scope,
               AudioUnitElement element) {
    ListenerLog* log = static_cast<ListenerLog*>(refCon);
    // The latency is stored before the listeners hear of it.
    log->calls.push_back("A " + std::to_string(id) + " " + std::to_string(scope) + " " +
                         std::to_string(element) + " " + std::to_string(log->plug->GetLatency()));
}

void ListenerB(void* refCon, AudioUnit, AudioUnitPropertyID id, AudioUnitScope, AudioUnitElement) {
    static_cast<ListenerLog*>(refCon)->calls.push_back("B " + std::to_string(id));
}

// A listener is identified by property and proc alone: the second add for ListenerA is ignored, so
// the first user data is kept and other never receives a call.
TEST_F(AdapterTest, PropertyListeners) {
    ListenerLog log, other;
    log.plug = other.plug = plug;
    EXPECT_EQ(AudioUnitAddPropertyListener(unit, kAudioUnitProperty_Latency, ListenerA, &log),
              noErr);
    EXPECT_EQ(AudioUnitAddPropertyListener(unit, kAudioUnitProperty_Latency, ListenerA, &other),
              noErr);
    EXPECT_EQ(plug->NPropertyListeners(), 1); // same property and proc: stored once
    AudioUnitAddPropertyListener(unit, kAudioUnitProperty_Latency, ListenerB, &log);
    AudioUnitAddPropertyListener(unit, kAudioUnitProperty_PresentPreset, ListenerB, &log);
    EXPECT_EQ(plug->NPropertyListeners(), 3);

    plug->SetLatency(512);
    plug->InformHostOfProgramChange();
    // 12 and 36 are the numbers logged for the latency and present-preset properties; both latency
    // listeners run, in the order they were added, before the preset listener.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"A 12 0 0 512", "B 12", "B 36"}));
    EXPECT_TRUE(other.calls.empty());

    // Removing what is not there is harmless; user data must match when given.
    EXPECT_EQ(AudioUnitRemovePropertyListener(unit, kAudioUnitProperty_ClassInfo, ListenerA),
              noErr);
    // The user data given does not match the stored one, so nothing is removed and the count stays
    // at 3.
    EXPECT_EQ(AudioUnitRemovePropertyListenerWithUserData(unit, kAudioUnitProperty_Latency,
                                                          ListenerB, &other),
              noErr);
    EXPECT_EQ(plug->NPropertyListeners(), 3);
    // Removing with matching user data, and removing with no user data at all, leaves only
    // ListenerB on the present-preset property.
    AudioUnitRemovePropertyListenerWithUserData(unit, kAudioUnitProperty_Latency, ListenerB, &log);
    AudioUnitRemovePropertyListener(unit, kAudioUnitProperty_Latency, ListenerA);
    EXPECT_EQ(plug->NPropertyListeners(), 1);
    log.calls.clear();
    plug->SetLatency(100);
    plug->InformHostOfProgramChange();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"B 36"}));
}

// Two do-nothing callbacks whose only difference is their address, used to tell registrations
// apart.
OSStatus NotifyA(void*, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32, UInt32,
                 AudioBufferList*) {
    return noErr;
}
OSStatus NotifyB(void*, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32, UInt32,
                 AudioBufferList*) {
    return noErr;
}

// Render notifications are stored per pair of proc and user data, so all three adds are kept, and
// removing NotifyB with &b, which was never added, changes nothing.
TEST_F(AdapterTest, RenderNotificationsAreRemovedByProcAndUserData) {
    int a = 0, b = 0;
    AudioUnitAddRenderNotify(unit, NotifyA, &a);
    AudioUnitAddRenderNotify(unit, NotifyA, &b);
    AudioUnitAddRenderNotify(unit, NotifyB, &a);
    EXPECT_EQ(plug->NRenderNotify(), 3);
    EXPECT_EQ(AudioUnitRemoveRenderNotify(unit, NotifyB, &b), noErr);
    EXPECT_EQ(plug->NRenderNotify(), 3);
    AudioUnitRemoveRenderNotify(unit, NotifyA, &b);
    AudioUnitRemoveRenderNotify(unit, NotifyA, &a);
    EXPECT_EQ(plug->NRenderNotify(), 1);
}

// A begin, a value change and an end for parameter 4 each produce one recorded event, in that
// order, all in global scope at element 0.
TEST_F(AdapterTest, GesturesReachTheHost) {
    plug->BeginInformHostOfParamChange(4);
    plug->InformHostOfParamChange(4, 0.25);
    plug->EndInformHostOfParamChange(4);
    const AudioUnitEventType types[] = {kAudioUnitEvent_BeginParameterChangeGesture,
                                        kAudioUnitEvent_ParameterValueChange,
                                        kAudioUnitEvent_EndParameterChangeGesture};
    ASSERT_EQ(AUEventListenerCompatRecordCount(), 3);
    for (int i = 0; i < 3; ++i) {
        AudioUnitEvent event;
        ASSERT_TRUE(AUEventListenerCompatRecordAt(i, &event));
        EXPECT_EQ(event.mEventType, types[i]);
        EXPECT_EQ(event.mArgument.mParameter.mAudioUnit, unit);
        EXPECT_EQ(event.mArgument.mParameter.mParameterID, 4u);
        EXPECT_EQ(event.mArgument.mParameter.mScope, kAudioUnitScope_Global);
        EXPECT_EQ(event.mArgument.mParameter.mElement, 0u);
    }
}

// SendAUEvent passes any type, parameter id and scope through unchanged, including 0xFFFFFFFF as
// an id; the element is 0 in every case.
TEST_F(AdapterTest, EventsForAnyTypeParameterAndScope) {
    struct Case {
        AudioUnitEventType type;
        AudioUnitParameterID id;
        AudioUnitScope scope;
    };
    const Case cases[] = {
        {kAudioUnitEvent_ParameterValueChange, 12, kAudioUnitScope_Input},
        {kAudioUnitEvent_BeginParameterChangeGesture, 0, kAudioUnitScope_Output},
        {kAudioUnitEvent_EndParameterChangeGesture, 0xFFFFFFFF, kAudioUnitScope_Global}};
    for (const Case& c : cases) plug->SendAUEvent(c.type, c.id, c.scope);
    ASSERT_EQ(AUEventListenerCompatRecordCount(), 3);
    for (int i = 0; i < 3; ++i) {
        AudioUnitEvent event;
        ASSERT_TRUE(AUEventListenerCompatRecordAt(i, &event));
        EXPECT_EQ(event.mEventType, cases[i].type);
        EXPECT_EQ(event.mArgument.mParameter.mAudioUnit, unit);
        EXPECT_EQ(event.mArgument.mParameter.mParameterID, cases[i].id);
        EXPECT_EQ(event.mArgument.mParameter.mScope, cases[i].scope);
        EXPECT_EQ(event.mArgument.mParameter.mElement, 0u);
    }
}

TEST_F(AdapterTest, MidiSelectors) {
    // The status byte 0x91 is logged in decimal as 145 and the offset of 17 as "@17"; the sys-ex
    // bytes are logged in hex.
    EXPECT_EQ(MusicDeviceMIDIEvent(unit, 0x91, 60, 100, 17), noErr);
    const UInt8 sysEx[] = {0xF0, 0x7E, 0xF7};
    EXPECT_EQ(MusicDeviceSysEx(unit, sysEx, 3), noErr);
    EXPECT_EQ(plug->mLog, (std::vector<std::string>{"Midi 145 60 100 @17", "SysEx F0 7E F7"}));
    NoteInstanceID note = 0;
    const MusicDeviceNoteParams params = {2, 61.7f, 90.0f};
    // The test expects note id 61 for a pitch of 61.7, and a null note id pointer is accepted.
    EXPECT_EQ(MusicDeviceStartNote(unit, 0, 0, &note, 0, &params), noErr);
    EXPECT_EQ(note, 61u);
    EXPECT_EQ(MusicDeviceStartNote(unit, 0, 0, nullptr, 0, &params), noErr);
}

// A host's transport: bar 2 of a 3/8 loop, playing at 140 beats per minute.
struct HostTransport {
    // Beat reports beat 8 and this tempo; Musical reports a 3/8 meter with the bar starting at
    // beat 5; Transport reports playing, sample 44100.4 and a cycle from 4 to 8.
    double tempo = 140.0;
    static OSStatus Beat(void* host, Float64* beat, Float64* tempo) {
        *beat = 8.0;
        *tempo = static_cast<HostTransport*>(host)->tempo;
        return noErr;
    }
    static OSStatus Musical(void*, UInt32*, Float32* numerator, UInt32* denominator,
                            Float64* downBeat) {
        *numerator = 3.0f;
        *denominator = 8;
        *downBeat = 5.0;
        return noErr;
    }
    static OSStatus Transport(void*, Boolean* playing, Boolean*, Float64* sample, Boolean* cycling,
                              Float64* start, Float64* end) {
        *playing = true;
        *sample = 44100.4;
        *cycling = true;
        *start = 4.0;
        *end = 8.0;
        return noErr;
    }
};

// Without callbacks GetTime fills in a tempo of 120 and a sample position of -1, GetSamplePos
// returns 0, and GetTimeSig leaves its outputs as they were.
TEST(IEffectAUTime, FromTheHostsCallbacks) {
    TestAU plug;
    ITimeInfo none;
    plug.GetTime(&none);
    EXPECT_EQ(none.mTempo, 120.0);
    EXPECT_EQ(none.mSamplePos, -1.0);
    EXPECT_EQ(plug.GetSamplePos(), 0);
    EXPECT_EQ(plug.GetTempo(), 120.0);
    int numerator = -1, denominator = -1;
    plug.GetTimeSig(&numerator, &denominator);
    EXPECT_EQ(numerator, -1); // nothing written without a callback

    HostTransport host;
    plug.SetHostCallbacks(
        {&host, &HostTransport::Beat, &HostTransport::Musical, &HostTransport::Transport});
    ITimeInfo info;
    plug.GetTime(&info);
    EXPECT_EQ(info.mTempo, 140.0);
    EXPECT_EQ(info.mPPQPos, 8.0);
    EXPECT_EQ(info.mSamplePos, 44100.4);
    EXPECT_EQ(info.mCycleStart, 4.0);
    EXPECT_EQ(info.mCycleEnd, 8.0);
    EXPECT_EQ(info.mNumerator, 3);
    EXPECT_EQ(info.mDenominator, 8);
    EXPECT_EQ(info.mLastBar, 5.0);
    EXPECT_TRUE(info.mTransportIsRunning);
    EXPECT_TRUE(info.mTransportLoopEnabled);
    // The position 44100.4 is reported as the whole sample 44100.
    EXPECT_EQ(plug.GetSamplePos(), 44100);
    EXPECT_EQ(plug.GetTempo(), 140.0);
    host.tempo = 0.0; // the last tempo the host reported stays
    EXPECT_EQ(plug.GetTempo(), 140.0);
    plug.GetTimeSig(&numerator, &denominator);
    EXPECT_EQ(numerator, 3);
    EXPECT_EQ(denominator, 8);
}

// A host's musical time holding values no integer can: each is read as the
// nearest one (NaN as 0), never converted out of range.
struct WildTime {
    Float32 numerator;
    UInt32 denominator;
    Float64 sample;
    static OSStatus Musical(void* host, UInt32*, Float32* numerator, UInt32* denominator,
                            Float64*) {
        *numerator = static_cast<WildTime*>(host)->numerator;
        *denominator = static_cast<WildTime*>(host)->denominator;
        return noErr;
    }
    static OSStatus Transport(void* host, Boolean*, Boolean*, Float64* sample, Boolean*, Float64*,
                              Float64*) {
        *sample = static_cast<WildTime*>(host)->sample;
        return noErr;
    }
};

// Worked cases: NaN gives 0; 1e30 and infinity give INT_MAX; an unsigned denominator of 0x80000000
// or more is above INT_MAX and gives INT_MAX; 2147483520.0f, the largest float below 2^31, and
// 9223372036854774784.0, the largest double below 2^63, come through exact; -7.9 and -2.6 round
// toward zero to -7 and -2.
TEST(IEffectAUTime, ValuesPastTheIntegersAreClamped) {
    struct Case {
        WildTime host;
        int numerator, denominator;
        int64_t samplePos;
    };
    const Case cases[] = {
        {{NAN, 4, NAN}, 0, 4, 0},
        {{1e30f, 0xFFFFFFFF, 1e300}, INT_MAX, INT_MAX, INT64_MAX},
        {{-1e30f, 0x80000000, -1e300}, INT_MIN, INT_MAX, INT64_MIN},
        {{INFINITY, 7, INFINITY}, INT_MAX, 7, INT64_MAX},
        {{-INFINITY, 7, -INFINITY}, INT_MIN, 7, INT64_MIN},
        {{2147483520.0f, 3, 9223372036854774784.0}, 2147483520, 3, INT64_C(9223372036854774784)},
        {{-7.9f, 16, -2.6}, -7, 16, -2},
    };
    for (const Case& c : cases) {
        TestAU plug;
        WildTime host = c.host;
        // The beat callback is null, so GetTime has to work with only the musical-time and
        // transport callbacks.
        plug.SetHostCallbacks({&host, nullptr, &WildTime::Musical, &WildTime::Transport});
        ITimeInfo info;
        plug.GetTime(&info);
        EXPECT_EQ(info.mNumerator, c.numerator) << c.host.numerator;
        EXPECT_EQ(info.mDenominator, c.denominator) << c.host.denominator;
        int numerator = 0, denominator = 0;
        plug.GetTimeSig(&numerator, &denominator);
        EXPECT_EQ(numerator, c.numerator) << c.host.numerator;
        EXPECT_EQ(denominator, c.denominator) << c.host.denominator;
        EXPECT_EQ(plug.GetSamplePos(), c.samplePos) << c.host.sample;
    }
}

// Called with no storage: Initialize gives badComponentInstance, Close succeeds with nothing to
// free, Open with a factory that returns null gives memFullErr, null parameters give paramErr, and
// CallComponent on a null instance gives badComponentInstance.
TEST(IEffectAUEntry, RefusesCallsWithoutAnInstance) {
    ComponentParameters params = {};
    params.what = kAudioUnitInitializeSelect;
    EXPECT_EQ(IEffectAUEntry(&params, nullptr, nullptr), badComponentInstance);
    params.what = kComponentCloseSelect;
    EXPECT_EQ(IEffectAUEntry(&params, nullptr, nullptr), noErr);
    params.what = kComponentOpenSelect;
    EXPECT_EQ(IEffectAUEntry(&params, nullptr, [] { return static_cast<IEffectAU*>(nullptr); }),
              memFullErr);
    EXPECT_EQ(IEffectAUEntry(nullptr, nullptr, nullptr), paramErr);
    EXPECT_EQ(CallComponent(nullptr, kAudioUnitInitializeSelect, 0, nullptr), badComponentInstance);
}

// What the factory throws on open, and the status the host gets for it.
std::error_code gOpenError;

// Both the generic ENOENT and the system-category ENOENT map to fnfErr; bad_message maps to
// InvalidFile, not_enough_memory to memFullErr, and other codes to FailedInitialization.
TEST(IEffectAUEntry, OpenFailuresGiveTheStatusOfTheirCause) {
    struct Case {
        std::error_code error;
        ComponentResult status;
    };
    const Case cases[] = {
        {std::make_error_code(std::errc::no_such_file_or_directory), fnfErr},
        {std::error_code(ENOENT, std::system_category()), fnfErr},
        {std::make_error_code(std::errc::bad_message), kAudioUnitErr_InvalidFile},
        {std::make_error_code(std::errc::not_enough_memory), memFullErr},
        {std::make_error_code(std::errc::resource_unavailable_try_again),
         kAudioUnitErr_FailedInitialization},
        {std::make_error_code(std::errc::permission_denied), kAudioUnitErr_FailedInitialization},
    };
    ComponentParameters params = {};
    params.what = kComponentOpenSelect;
    for (const Case& c : cases) {
        // A factory lambda converted to a function pointer cannot capture anything, so the error
        // it throws is passed through a global.
        gOpenError = c.error;
        EXPECT_EQ(IEffectAUEntry(&params, nullptr,
                                 []() -> IEffectAU* { throw std::system_error(gOpenError); }),
                  c.status)
            << c.error.message();
    }
    // Anything else that leaves the factory is a plug-in that could not be built.
    EXPECT_EQ(
        IEffectAUEntry(&params, nullptr, []() -> IEffectAU* { throw std::runtime_error("no"); }),
        memFullErr);
}

// One channel string and plug-in kind, with the channel count of each input and output bus and the
// bus labels expected for it.
struct BusCase {
    const char* channelIO;
    bool instrument;
    std::vector<int> inPlugChannels, outPlugChannels;
    std::vector<std::string> inLabels, outLabels;
};

// gtest prints a test parameter through this overload, so a failure names the channel string and
// the kind.
void PrintTo(const BusCase& c, std::ostream* out) {
    *out << c.channelIO << (c.instrument ? " instrument" : " effect");
}

class AdapterBuses : public ::testing::TestWithParam<BusCase> {};

// Bus start indices are running sums of channel counts: buses of 2 and 2 start at 0 and 2. Input
// buses begin unconnected, with host channels at -1, and the block size begins at 1024.
TEST_P(AdapterBuses, FollowTheChannelConfiguration) {
    const BusCase& c = GetParam();
    TestAU plug(c.channelIO, c.instrument);
    ASSERT_EQ(plug.NInBuses(), static_cast<int>(c.inPlugChannels.size()));
    ASSERT_EQ(plug.NOutBuses(), static_cast<int>(c.outPlugChannels.size()));
    int start = 0;
    for (int i = 0; i < plug.NInBuses(); ++i) {
        EXPECT_EQ(plug.GetInBus(i)->mNPlugChannels, c.inPlugChannels[i]);
        EXPECT_EQ(plug.GetInBus(i)->mPlugChannelStartIdx, start);
        EXPECT_EQ(plug.GetInBus(i)->mNHostChannels, -1);
        EXPECT_FALSE(plug.GetInBus(i)->mConnected);
        EXPECT_EQ(plug.GetInputConnection(i)->mConnType, IEffectAU::ConnectionKind::NotConnected);
        start += c.inPlugChannels[i];
    }
    start = 0;
    for (int i = 0; i < plug.NOutBuses(); ++i) {
        EXPECT_EQ(plug.GetOutBus(i)->mNPlugChannels, c.outPlugChannels[i]);
        EXPECT_EQ(plug.GetOutBus(i)->mPlugChannelStartIdx, start);
        start += c.outPlugChannels[i];
    }
    ASSERT_EQ(plug.NInputBusLabels(), static_cast<int>(c.inLabels.size()));
    for (int i = 0; i < plug.NInputBusLabels(); ++i)
        EXPECT_STREQ(plug.GetInputBusLabel(i)->Get(), c.inLabels[i].c_str());
    ASSERT_EQ(plug.NOutputBusLabels(), static_cast<int>(c.outLabels.size()));
    for (int i = 0; i < plug.NOutputBusLabels(); ++i)
        EXPECT_STREQ(plug.GetOutputBusLabel(i)->Get(), c.outLabels[i].c_str());
    EXPECT_EQ(plug.GetBlockSize(), 1024);
}

// The configuration the next open builds (a factory takes no arguments).
const BusCase* gOpenCase = nullptr;

// Builds the TestAU described by gOpenCase, which must be set before the open.
IEffectAU* CreateOpenCase() {
    return new TestAU(gOpenCase->channelIO, gOpenCase->instrument);
}

// A host instance's own entry that keeps nothing: the entry under test is
// called directly with its instance, so that only the adapter's and the
// plug-in's allocations are made to fail, not the Component Manager's.
ComponentResult ShellEntry(ComponentParameters* params, void*) {
    return params->what == kComponentOpenSelect || params->what == kComponentCloseSelect
               ? noErr
               : badComponentSelector;
}

// Opens with the heap failing after 0, 1, 2 ... allocations until an open
// succeeds: each refused open is memFullErr with nothing stored (no
// exception reaches the host), and the sanitizer build's leak check sees
// anything a refused open left behind.
TEST_P(AdapterBuses, OpenWithTheHeapRunningOutGivesAWholeInstanceOrAnError) {
    const BusCase& c = GetParam();
    // Registered once and shared by every parameter case of this test.
    static const Component shell = [] {
        const ComponentDescription description = {0x61756678, 0x7368656C, TestAU::kManufacturer, 0,
                                                  0};
        return RegisterComponentEntry(&ShellEntry, &description, "Test: shell", 1);
    }();
    AudioUnit instance = nullptr;
    ASSERT_EQ(OpenAComponent(shell, &instance), noErr);
    gOpenCase = &c;
    // The CoreFoundation stand-in opens the main bundle and makes the
    // identifier key's constant once per process (it is not under test
    // here): done before the heap fails.
    CFBundleRef main = CFBundleGetMainBundle();
    if (main) CFBundleGetIdentifier(main);
    ComponentParameters open = {};
    open.what = kComponentOpenSelect;
    // The instance goes in params[0], the slot an open call reads it from.
    open.params[0] = ComponentSlot(instance);

    ComponentResult status = memFullErr;
    int refusedOpens = 0;
    // Each pass allows one more allocation than the last; every open that fails must report
    // memFullErr, must actually have had an allocation refused, and must leave no storage on the
    // instance.
    for (int64_t allowed = 0; allowed < 100000; ++allowed) {
        int64_t refused = 0;
        {
            testsupport::AllocFailure failure(allowed);
            status = IEffectAUEntry(&open, nullptr, &CreateOpenCase);
            refused = failure.Refused();
        }
        if (status == noErr) break;
        ASSERT_EQ(status, memFullErr) << allowed;
        ASSERT_GT(refused, 0) << allowed;
        ASSERT_EQ(GetComponentInstanceStorage(instance), nullptr) << allowed;
        ++refusedOpens;
    }
    ASSERT_EQ(status, noErr);
    EXPECT_GT(refusedOpens, 10); // the failures reached into the constructors

    // The first instance that opens has every parameter, channel, bus and
    // connection record the rest of the adapter indexes.
    TestAU* plug = TestComponent::Plug(instance);
    ASSERT_NE(plug, nullptr);
    EXPECT_EQ(plug->NParams(), TestAU::kParams);
    int nIn = 0, nOut = 0;
    for (int n : c.inPlugChannels) nIn += n;
    for (int n : c.outPlugChannels) nOut += n;
    EXPECT_EQ(plug->NInChannels(), nIn);
    EXPECT_EQ(plug->NOutChannels(), nOut);
    ASSERT_EQ(plug->NInBuses(), static_cast<int>(c.inPlugChannels.size()));
    ASSERT_EQ(plug->NOutBuses(), static_cast<int>(c.outPlugChannels.size()));
    // Every input bus has a connection record, which later input handling indexes by bus number.
    for (int i = 0; i < plug->NInBuses(); ++i) EXPECT_NE(plug->GetInputConnection(i), nullptr);
    EXPECT_EQ(plug->GetComponentInstance(), instance);

    ComponentParameters close = {};
    close.what = kComponentCloseSelect;
    // Closes through the entry directly, with the plug-in as its storage, then clears the
    // instance's storage so it no longer points at the freed plug-in before the shell closes it.
    EXPECT_EQ(IEffectAUEntry(&close, plug, &CreateOpenCase), noErr);
    SetComponentInstanceStorage(instance, nullptr);
    EXPECT_EQ(CloseComponent(instance), noErr);
}

INSTANTIATE_TEST_SUITE_P(
    Configurations, AdapterBuses,
    ::testing::Values(
        BusCase{"1-1-0 2-2-0", false, {2}, {2}, {"input", "aux input"}, {"output"}},
        BusCase{"2-2-0 2-2-2", false, {2, 2}, {2}, {"main input", "aux input"}, {"output"}},
        BusCase{"0-5-0", true, {}, {2, 2, 1}, {}, {"output 1", "output 2", "output 3"}},
        BusCase{"0-2-0", false, {}, {2}, {}, {"output"}}));

TEST(IEffectAUHost, IdentifiedFromTheMainBundle) {
    // The temporary bundle's identifier is one that host detection maps to kHostLogic.
    testau::TempBundle bundle("com.apple.logic10");
    ASSERT_TRUE(bundle.Ok());
    CFBundleRef main = CFBundleGetMainBundle();
    // The main bundle is swapped only for the HostSpecificInit call and put back before any
    // assertion, so a failing check does not leave it changed.
    CFCompatSetMainBundle(bundle.Bundle());
    TestAU plug;
    plug.HostSpecificInit();
    CFCompatSetMainBundle(main);
    EXPECT_EQ(plug.GetHost(), kHostLogic);
    EXPECT_EQ(plug.mLog.back(), "Host 21");
}

// Each thread opens, sets a parameter on and closes 20 instances; failures are counted atomically
// rather than asserted, because they happen off the test's own thread.
TEST(IEffectAUOpen, InstancesOpenAndCloseFromTwoThreads) {
    std::atomic<int> failures{0};
    auto work = [&failures] {
        for (int i = 0; i < 20; ++i) {
            AudioUnit unit = nullptr;
            if (OpenAComponent(TestComponent::Get(), &unit) != noErr) ++failures;
            if (AudioUnitSetParameter(unit, 1, 0, 0, -3.0f, 0) != noErr) ++failures;
            if (CloseComponent(unit) != noErr) ++failures;
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(failures.load(), 0);
}

// Counts how many plug-ins are being built at once; each build takes a while.
std::atomic<int> gBuilding{0};
// The highest number of plug-ins seen being built at the same time.
std::atomic<int> gMostBuiltAtOnce{0};

// Raises gMostBuiltAtOnce to the current count; on failure compare_exchange_weak reloads most, so
// the loop ends once the stored value is at least now. The 2 ms sleep widens the window in which a
// second build could overlap.
IEffectAU* SlowCreate() {
    const int now = ++gBuilding;
    int most = gMostBuiltAtOnce.load();
    while (now > most && !gMostBuiltAtOnce.compare_exchange_weak(most, now)) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    IEffectAU* plug = new TestAU();
    --gBuilding;
    return plug;
}

ComponentResult SlowEntry(ComponentParameters* params, void* storage) {
    return IEffectAUEntry(params, storage, &SlowCreate);
}

TEST(IEffectAUOpen, InstancesOpenedAtOnceAreBuiltOneAfterTheOther) {
    const ComponentDescription description = {0x61756678, 0x736C6F77, TestAU::kManufacturer, 0, 0};
    // Registered under its own subtype so that only this test's opens go through SlowCreate.
    Component component = RegisterComponentEntry(&SlowEntry, &description, "Test: slow", 1);
    ASSERT_NE(component, nullptr);
    std::atomic<int> failures{0};
    auto work = [&failures, component] {
        for (int i = 0; i < 10; ++i) {
            AudioUnit unit = nullptr;
            if (OpenAComponent(component, &unit) != noErr || CloseComponent(unit) != noErr)
                ++failures;
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    UnregisterComponent(component);
    EXPECT_EQ(failures.load(), 0);
    // A maximum of 1 means the entry never ran two factory calls at once, even though two threads
    // were opening instances together.
    EXPECT_EQ(gMostBuiltAtOnce.load(), 1);
}

} // namespace
