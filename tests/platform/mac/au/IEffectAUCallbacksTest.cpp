// Hosts that call back into the unit from its listeners, its render
// notifications and its input callback, as hosts do: a latency listener that
// resets the unit, listeners and notifications that remove themselves, more
// notices in one entry than the unit notes in order, and an input callback
// that resizes the unit while it is pulled.
#include "tests/platform/mac/au/ListenerProbes.h"
#include "tests/support/TestAUHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using testau::AnswerLatency;
using testau::FloatFormat;
using testau::GetFloat64;
using testau::HostOutput;
using testau::LatencyAnswer;
using testau::SampleTime;
using testau::SetRate;

constexpr UInt32 kFrames = 64;

// ---- A latency listener that answers with a reset or the rate it has ----

// TestAU whose latency follows the rate, recomputed by every reset, as the
// product's does.
class RateLatencyAU : public TestAU {
public:
    static int LatencyAt(double rate) { return static_cast<int>(std::lround(2560 * rate / 44100)); }
    void Reset() override { SetLatency(LatencyAt(GetSampleRate())); }
    void OnActivate(bool) override {}
};

Component RateLatencyComponent() {
    static Component component =
        testau::RegisterEffect<RateLatencyAU>(0x72617465, "Maker: Rate latency");
    return component;
}

class LatencyAnswerTest : public ::testing::TestWithParam<bool> {};

// Each real change of latency is told once; the answer, which sets the same
// latency again, and a reset that changes nothing tell nothing.
TEST_P(LatencyAnswerTest, IsToldEachRealChangeOnce) {
    AudioUnit unit = nullptr;
    ASSERT_EQ(OpenAComponent(RateLatencyComponent(), &unit), noErr);
    ASSERT_EQ(AudioUnitInitialize(unit), noErr);
    ASSERT_EQ(AudioUnitReset(unit, kAudioUnitScope_Global, 0), noErr);
    LatencyAnswer answer;
    answer.setsRate = GetParam();
    ASSERT_EQ(
        AudioUnitAddPropertyListener(unit, kAudioUnitProperty_Latency, AnswerLatency, &answer),
        noErr);

    EXPECT_EQ(AudioUnitReset(unit, kAudioUnitScope_Global, 0), noErr);
    EXPECT_TRUE(answer.told.empty());
    ASSERT_EQ(SetRate(unit, 48000.0), noErr);
    const std::vector<Float64> at48k = {RateLatencyAU::LatencyAt(48000.0) / 48000.0};
    EXPECT_EQ(answer.told, at48k);
    ASSERT_EQ(SetRate(unit, 48000.0), noErr);
    EXPECT_EQ(AudioUnitReset(unit, kAudioUnitScope_Global, 0), noErr);
    EXPECT_EQ(answer.told, at48k);
    ASSERT_EQ(SetRate(unit, 96000.0), noErr);
    EXPECT_EQ(answer.told,
              (std::vector<Float64>{at48k[0], RateLatencyAU::LatencyAt(96000.0) / 96000.0}));
    CloseComponent(unit);
}

INSTANTIATE_TEST_SUITE_P(ResetOrSameRate, LatencyAnswerTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "SetsTheRateItHas" : "Resets");
                         });

// ---- A unit driven by a host: stereo formats, an input callback ----

// What the input callback does before it fills the buffers it was given
// with Ramp.
using InputAction = void (*)(AudioUnit unit, void* context);

struct HostInput {
    AudioUnit unit = nullptr;
    InputAction action = nullptr;
    void* context = nullptr;
};

float Ramp(UInt32 c, UInt32 i) {
    return 0.001f * static_cast<float>(i + 1) * static_cast<float>(c + 1);
}

OSStatus RampInput(void* refCon, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32,
                   UInt32 frames, AudioBufferList* list) {
    HostInput* input = static_cast<HostInput*>(refCon);
    if (input->action) input->action(input->unit, input->context);
    for (UInt32 c = 0; c < list->mNumberBuffers; ++c) {
        float* data = static_cast<float*>(list->mBuffers[c].mData);
        for (UInt32 i = 0; i < frames; ++i) data[i] = Ramp(c, i);
    }
    return noErr;
}

class HostedUnit {
public:
    explicit HostedUnit(Component component) {
        if (OpenAComponent(component, &mUnit) != noErr) return;
        mInput.unit = mUnit;
        bool ok = true;
        for (UInt32 scope : {kAudioUnitScope_Input, kAudioUnitScope_Output}) {
            const AudioStreamBasicDescription format = FloatFormat(2);
            ok = ok && AudioUnitSetProperty(mUnit, kAudioUnitProperty_StreamFormat, scope, 0,
                                            &format, sizeof format) == noErr;
        }
        const UInt32 frames = kFrames;
        const AURenderCallbackStruct callback = {RampInput, &mInput};
        ok = ok &&
             AudioUnitSetProperty(mUnit, kAudioUnitProperty_MaximumFramesPerSlice,
                                  kAudioUnitScope_Global, 0, &frames, sizeof frames) == noErr &&
             AudioUnitSetProperty(mUnit, kAudioUnitProperty_SetRenderCallback,
                                  kAudioUnitScope_Input, 0, &callback, sizeof callback) == noErr &&
             AudioUnitInitialize(mUnit) == noErr;
        mOk = ok;
    }
    ~HostedUnit() {
        if (mUnit) CloseComponent(mUnit);
    }
    HostedUnit(const HostedUnit&) = delete;
    HostedUnit& operator=(const HostedUnit&) = delete;

    bool Ok() const { return mOk; }
    AudioUnit Unit() const { return mUnit; }
    IEffectAU* Plug() const { return static_cast<IEffectAU*>(GetComponentInstanceStorage(mUnit)); }
    void SetInputAction(InputAction action, void* context) {
        mInput.action = action;
        mInput.context = context;
    }
    OSStatus Render(double t, HostOutput& out) {
        const AudioTimeStamp stamp = SampleTime(t);
        AudioUnitRenderActionFlags flags = 0;
        return AudioUnitRender(mUnit, &flags, &stamp, 0, kFrames, out.List());
    }

private:
    AudioUnit mUnit = nullptr;
    HostInput mInput;
    bool mOk = false;
};

// ---- More notices in one entry than the unit notes in order ----

// A property the input callback sets, in this order, with the value the unit
// has (or one it takes as it is): each is one notice of the render's entry.
struct PropertySet {
    AudioUnitPropertyID id;
    AudioUnitScope scope;
};

struct NoticeLog {
    testau::MutexProbe probe;
    std::vector<std::pair<AudioUnitPropertyID, AudioUnitScope>> told;
    CFDictionaryRef state = nullptr;
};

void LogNotice(void* refCon, AudioUnit, AudioUnitPropertyID id, AudioUnitScope scope,
               AudioUnitElement) {
    NoticeLog* log = static_cast<NoticeLog*>(refCon);
    log->probe.Probe();
    log->told.emplace_back(id, scope);
}

// Sets each property as it is: the same value back, or a neutral one.
void SetAsItIs(AudioUnit unit, const PropertySet& set, CFDictionaryRef state) {
    switch (set.id) {
    case kAudioUnitProperty_ClassInfo:
        AudioUnitSetProperty(unit, set.id, set.scope, 0, &state, sizeof state);
        return;
    case kAudioUnitProperty_SampleRate: {
        const Float64 rate = GetFloat64(unit, set.id);
        AudioUnitSetProperty(unit, set.id, set.scope, 0, &rate, sizeof rate);
        return;
    }
    case kAudioUnitProperty_StreamFormat: {
        const AudioStreamBasicDescription format = FloatFormat(2);
        AudioUnitSetProperty(unit, set.id, set.scope, 0, &format, sizeof format);
        return;
    }
    case kAudioUnitProperty_MaximumFramesPerSlice: {
        const UInt32 frames = kFrames;
        AudioUnitSetProperty(unit, set.id, set.scope, 0, &frames, sizeof frames);
        return;
    }
    case kAudioUnitProperty_HostCallbacks: {
        const HostCallbackInfo none = {};
        AudioUnitSetProperty(unit, set.id, set.scope, 0, &none, sizeof none);
        return;
    }
    case kAudioUnitProperty_CurrentPreset:
    case kAudioUnitProperty_PresentPreset: {
        const AUPreset preset = {0, nullptr};
        AudioUnitSetProperty(unit, set.id, set.scope, 0, &preset, sizeof preset);
        return;
    }
    case kAudioUnitProperty_AUHostIdentifier: {
        const AUHostIdentifier host = {nullptr, {1, 0, 0, 0}};
        AudioUnitSetProperty(unit, set.id, set.scope, 0, &host, sizeof host);
        return;
    }
    default: { // flags: bypass and offline render off
        const UInt32 off = 0;
        AudioUnitSetProperty(unit, set.id, set.scope, 0, &off, sizeof off);
        return;
    }
    }
}

// Twelve distinct notices: the bypass resets the unit, which changes its
// latency (a notice of its own, third).
const PropertySet kTwelveSets[] = {
    {kAudioUnitProperty_OfflineRender, kAudioUnitScope_Global},
    {kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global},
    {kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global},
    {kAudioUnitProperty_CurrentPreset, kAudioUnitScope_Global},
    {kAudioUnitProperty_HostCallbacks, kAudioUnitScope_Global},
    {kAudioUnitProperty_AUHostIdentifier, kAudioUnitScope_Global},
    {kAudioUnitProperty_SampleRate, kAudioUnitScope_Global},
    {kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input},
    {kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output},
    {kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global},
    {kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global},
};

void SetTwelve(AudioUnit unit, void* context) {
    for (const PropertySet& set : kTwelveSets)
        SetAsItIs(unit, set, static_cast<NoticeLog*>(context)->state);
}

// The notices an input callback causes during a render are told after the
// render, all of them with the unit's mutex free, in the order of the
// changes.
TEST(IEffectAUNotices, MoreThanTheArrayAreToldAfterTheEntryInOrder) {
    HostedUnit hosted(testau::LatencyComponent());
    ASSERT_TRUE(hosted.Ok());
    AudioUnit unit = hosted.Unit();
    NoticeLog log;
    log.probe.mutex = hosted.Plug()->GetMutex();
    UInt32 size = sizeof log.state;
    ASSERT_EQ(AudioUnitGetProperty(unit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0,
                                   &log.state, &size),
              noErr);
    std::vector<std::pair<AudioUnitPropertyID, AudioUnitScope>> expected;
    for (const PropertySet& set : kTwelveSets) {
        expected.emplace_back(set.id, set.scope);
        if (set.id == kAudioUnitProperty_BypassEffect)
            expected.emplace_back(kAudioUnitProperty_Latency, kAudioUnitScope_Global);
        // One listener a property: the stream format's serves both scopes.
        AudioUnitAddPropertyListener(unit, set.id, LogNotice, &log);
    }
    ASSERT_EQ(AudioUnitAddPropertyListener(unit, kAudioUnitProperty_Latency, LogNotice, &log),
              noErr);
    ASSERT_EQ(expected.size(), 12u);

    hosted.SetInputAction(SetTwelve, &log);
    HostOutput out(2);
    ASSERT_EQ(hosted.Render(0, out), noErr);
    log.probe.JoinOthers();
    EXPECT_EQ(log.told, expected);
    EXPECT_EQ(log.probe.mutexFree, std::vector<bool>(expected.size(), true));
    // The render carried the input through all of it.
    EXPECT_EQ(out.Data(1)[kFrames - 1], Ramp(1, kFrames - 1));

    // Nothing is left marked for a later entry.
    log.told.clear();
    hosted.SetInputAction(nullptr, nullptr);
    ASSERT_EQ(hosted.Render(kFrames, out), noErr);
    EXPECT_TRUE(log.told.empty());
    CFRelease(log.state);
}

// ---- Listeners and render notifications that change their list ----

// What the first of two one-shot callbacks does to the list when called;
// every one-shot callback removes itself after its first call.
enum class FirstDoes { RemovesItself, RemovesTheSecond, AddsAThird };

struct ListCase {
    const char* what;
    FirstDoes first;
    // Who hears the first round and the second, by name.
    std::vector<std::string> firstRound, secondRound;
};

std::ostream& operator<<(std::ostream& os, const ListCase& c) {
    return os << c.what;
}

const ListCase kListCases[] = {
    {"first removes itself", FirstDoes::RemovesItself, {"A", "B"}, {}},
    {"first removes the second first", FirstDoes::RemovesTheSecond, {"A"}, {}},
    {"first adds a third, told from the next round on", FirstDoes::AddsAThird, {"A", "B"}, {"C"}},
};

// The one-shot callbacks of one test, told apart by their record: a list
// identifies a record by its proc (listeners) or proc and refCon
// (notifications), so A, B and C have procs of their own.
struct OneShots;
struct OneShot {
    OneShots* all;
    const char* name;
};
struct OneShots {
    AudioUnit unit = nullptr;
    FirstDoes first = FirstDoes::RemovesItself;
    OneShot a{this, "A"}, b{this, "B"}, c{this, "C"};
    std::vector<std::string> told;
};

// ListenerProc<N> for N = 0 (A), 1 (B), 2 (C).
template <int N>
void OneShotListener(void* refCon, AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope,
                     AudioUnitElement);
AudioUnitPropertyListenerProc ListenerOf(int n) {
    static const AudioUnitPropertyListenerProc procs[] = {OneShotListener<0>, OneShotListener<1>,
                                                          OneShotListener<2>};
    return procs[n];
}
template <int N>
void OneShotListener(void* refCon, AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope,
                     AudioUnitElement) {
    OneShot* self = static_cast<OneShot*>(refCon);
    OneShots* all = self->all;
    all->told.push_back(self->name);
    AudioUnitRemovePropertyListenerWithUserData(unit, id, ListenerOf(N), self);
    if (N != 0) return;
    if (all->first == FirstDoes::RemovesTheSecond)
        AudioUnitRemovePropertyListenerWithUserData(unit, id, ListenerOf(1), &all->b);
    if (all->first == FirstDoes::AddsAThird)
        AudioUnitAddPropertyListener(unit, id, ListenerOf(2), &all->c);
}

class ListChangeTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(ListChangeTest, ListenersRegisteredAtTheStartAndStillThereAreToldOnce) {
    const ListCase& c = GetParam();
    AudioUnit unit = nullptr;
    ASSERT_EQ(OpenAComponent(TestComponent::Get(), &unit), noErr);
    OneShots shots;
    shots.unit = unit;
    shots.first = c.first;
    const AudioUnitPropertyID id = kAudioUnitProperty_PresentPreset;
    ASSERT_EQ(AudioUnitAddPropertyListener(unit, id, ListenerOf(0), &shots.a), noErr);
    ASSERT_EQ(AudioUnitAddPropertyListener(unit, id, ListenerOf(1), &shots.b), noErr);
    const AUPreset preset = {1, nullptr};
    for (const std::vector<std::string>* round : {&c.firstRound, &c.secondRound}) {
        shots.told.clear();
        ASSERT_EQ(AudioUnitSetProperty(unit, id, kAudioUnitScope_Global, 0, &preset, sizeof preset),
                  noErr);
        EXPECT_EQ(shots.told, *round);
    }
    EXPECT_EQ(TestComponent::Plug(unit)->NPropertyListeners(), 0);
    CloseComponent(unit);
}

// The same for render notifications; each is told PreRender and PostRender
// of the render it hears (named "A pre", "A post"), and removes itself on
// PostRender.
OSStatus OneShotNotify(void* refCon, AudioUnitRenderActionFlags* flags, const AudioTimeStamp*,
                       UInt32, UInt32, AudioBufferList*) {
    OneShot* self = static_cast<OneShot*>(refCon);
    OneShots* all = self->all;
    const bool pre = *flags & kAudioUnitRenderAction_PreRender;
    all->told.push_back(std::string(self->name) + (pre ? " pre" : " post"));
    if (!pre) {
        AudioUnitRemoveRenderNotify(all->unit, OneShotNotify, self);
        return noErr;
    }
    if (self != &all->a) return noErr;
    if (all->first == FirstDoes::RemovesItself)
        AudioUnitRemoveRenderNotify(all->unit, OneShotNotify, self);
    if (all->first == FirstDoes::RemovesTheSecond)
        AudioUnitRemoveRenderNotify(all->unit, OneShotNotify, &all->b);
    if (all->first == FirstDoes::AddsAThird)
        AudioUnitAddRenderNotify(all->unit, OneShotNotify, &all->c);
    return noErr;
}

// The names told in a render: each of names, PreRender in order, then
// PostRender in order (all but those that left on PreRender).
std::vector<std::string> PrePost(const std::vector<std::string>& names,
                                 const std::vector<std::string>& leftOnPre) {
    std::vector<std::string> told;
    for (const std::string& name : names) told.push_back(name + " pre");
    for (const std::string& name : names)
        if (std::find(leftOnPre.begin(), leftOnPre.end(), name) == leftOnPre.end())
            told.push_back(name + " post");
    return told;
}

TEST_P(ListChangeTest, RenderNotificationsAreToldPreAndPostInPairs) {
    const ListCase& c = GetParam();
    HostedUnit hosted(TestComponent::Get());
    ASSERT_TRUE(hosted.Ok());
    OneShots shots;
    shots.unit = hosted.Unit();
    shots.first = c.first;
    ASSERT_EQ(AudioUnitAddRenderNotify(shots.unit, OneShotNotify, &shots.a), noErr);
    ASSERT_EQ(AudioUnitAddRenderNotify(shots.unit, OneShotNotify, &shots.b), noErr);
    const std::vector<std::string> leftOnPre = c.first == FirstDoes::RemovesItself
                                                   ? std::vector<std::string>{"A"}
                                                   : std::vector<std::string>{};
    HostOutput out(2);
    double t = 0;
    for (const std::vector<std::string>* round : {&c.firstRound, &c.secondRound}) {
        shots.told.clear();
        ASSERT_EQ(hosted.Render(t, out), noErr);
        t += kFrames;
        EXPECT_EQ(shots.told,
                  PrePost(*round, round == &c.firstRound ? leftOnPre : std::vector<std::string>{}));
    }
    EXPECT_EQ(hosted.Plug()->NRenderNotify(), 0);
}

INSTANTIATE_TEST_SUITE_P(OneShots, ListChangeTest, ::testing::ValuesIn(kListCases));

// ---- An input callback that resizes the unit while it is pulled ----

struct ResizeCase {
    const char* what;
    AudioUnitPropertyID id;
    AudioUnitScope scope;
    UInt32 frames; // MaximumFramesPerSlice
    Float64 rate;  // SampleRate, StreamFormat
};

std::ostream& operator<<(std::ostream& os, const ResizeCase& c) {
    return os << c.what;
}

struct Resize {
    const ResizeCase* c = nullptr;
    OSStatus status = 1;
};

OSStatus SetResize(AudioUnit unit, const ResizeCase& c) {
    if (c.id == kAudioUnitProperty_MaximumFramesPerSlice)
        return AudioUnitSetProperty(unit, c.id, c.scope, 0, &c.frames, sizeof c.frames);
    if (c.id == kAudioUnitProperty_SampleRate)
        return AudioUnitSetProperty(unit, c.id, c.scope, 0, &c.rate, sizeof c.rate);
    const AudioStreamBasicDescription format = FloatFormat(2, c.rate);
    return AudioUnitSetProperty(unit, c.id, c.scope, 0, &format, sizeof format);
}

void ResizeInPull(AudioUnit unit, void* context) {
    Resize* resize = static_cast<Resize*>(context);
    resize->status = SetResize(unit, *resize->c);
}

class ResizeInPullTest : public ::testing::TestWithParam<ResizeCase> {};

// Refused while the callback fills the unit's buffers (which it then writes
// in full), with nothing changed; the same call after the render is taken.
TEST_P(ResizeInPullTest, IsRefusedAndChangesNothing) {
    const ResizeCase& c = GetParam();
    HostedUnit hosted(TestComponent::Get());
    ASSERT_TRUE(hosted.Ok());
    AudioUnit unit = hosted.Unit();
    Resize resize;
    resize.c = &c;
    hosted.SetInputAction(ResizeInPull, &resize);
    HostOutput out(2);
    ASSERT_EQ(hosted.Render(0, out), noErr);
    EXPECT_EQ(resize.status, kAudioUnitErr_CannotDoInCurrentContext);
    for (int ch = 0; ch < 2; ++ch)
        for (UInt32 i = 0; i < kFrames; ++i) ASSERT_EQ(out.Data(ch)[i], Ramp(ch, i)) << ch << i;
    IEffectAU* plug = hosted.Plug();
    EXPECT_EQ(plug->GetBlockSize(), static_cast<int>(kFrames));
    EXPECT_EQ(plug->GetSampleRate(), 44100.0);
    EXPECT_EQ(plug->GetInBus(0)->mNHostChannels, 2);
    EXPECT_EQ(plug->GetOutBus(0)->mNHostChannels, 2);

    hosted.SetInputAction(nullptr, nullptr);
    EXPECT_EQ(SetResize(unit, c), noErr);
}

INSTANTIATE_TEST_SUITE_P(
    FramesFormatsRate, ResizeInPullTest,
    ::testing::Values(ResizeCase{"more frames", kAudioUnitProperty_MaximumFramesPerSlice,
                                 kAudioUnitScope_Global, 4096, 0.0},
                      ResizeCase{"fewer frames", kAudioUnitProperty_MaximumFramesPerSlice,
                                 kAudioUnitScope_Global, 16, 0.0},
                      ResizeCase{"input format at another rate", kAudioUnitProperty_StreamFormat,
                                 kAudioUnitScope_Input, 0, 96000.0},
                      ResizeCase{"output format at another rate", kAudioUnitProperty_StreamFormat,
                                 kAudioUnitScope_Output, 0, 48000.0},
                      ResizeCase{"sample rate", kAudioUnitProperty_SampleRate,
                                 kAudioUnitScope_Global, 0, 96000.0}));

} // namespace
