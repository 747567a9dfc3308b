/*
 * Checks how the effect Audio Unit wrapper renders, both through the component calls a host makes
 * and by calling IEffectAU::RenderProc on a TestAU directly. RenderTest opens the unit with stereo
 * float formats, 64 frames per slice and HostInputProc on input 0. Each test renders into
 * HostOutput buffers and compares them with Source, a ramp that differs per channel and time. The
 * cases cover time-stamp caching, argument checks, render notifications, upstream failure, channel
 * counts, bypass, refused settings, heap failure and allocation counts. ConnectionTest adds a
 * registered fake upstream component whose shared state lives in gFake.
 */
#include "tests/support/AllocCounter.h"
#include "tests/support/AllocFailure.h"
#include "tests/support/TestAU.h"
#include "tests/support/TestAUHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using testau::FloatFormat;
using testau::HostOutput;
using testau::SampleTime;

// The maximum frames per slice the fixture sets, and the block length that ExpectSource compares.
constexpr UInt32 kFrames = 64;
// The status the tests expect for every refused render argument and for frames per slice the heap
// cannot hold.
constexpr OSStatus kBadValue = kAudioUnitErr_InvalidPropertyValue;

// The sample a source gives for channel c at time t.
float Source(int c, double t) {
    // Each channel has its own slope, so a swapped channel or a shifted time shows up as a
    // mismatch: channel 1 at t = 10 gives 2 * 0.001 * 10 + 0.5 = 0.52.
    return static_cast<float>(c + 1) * 0.001f * static_cast<float>(t) + 0.5f;
}

// What the host's render callback saw and answers.
struct HostInput {
    // Counts every pull, including pulls that fail, so tests can see whether a render was answered
    // from the unit's cache.
    int calls = 0;
    // Any value other than noErr is returned before the buffers are written, so the output's
    // earlier contents can be checked.
    OSStatus status = noErr;
    // When set, each pull appends "pull" so its order can be compared with the notifications.
    std::vector<std::string>* events = nullptr;
};

// Writes every buffer in the list with Source for that buffer index, starting at the stamp's
// sample time, so buffer c holds source channel c.
OSStatus HostInputProc(void* refCon, AudioUnitRenderActionFlags*, const AudioTimeStamp* stamp,
                       UInt32, UInt32 frames, AudioBufferList* list) {
    HostInput* input = static_cast<HostInput*>(refCon);
    ++input->calls;
    if (input->events) input->events->push_back("pull");
    if (input->status != noErr) return input->status;
    for (UInt32 c = 0; c < list->mNumberBuffers; ++c) {
        float* data = static_cast<float*>(list->mBuffers[c].mData);
        for (UInt32 i = 0; i < frames; ++i) data[i] = Source(c, stamp->mSampleTime + i);
    }
    return noErr;
}

// NotifyProc receives no usable refCon, so it logs here; SetUp clears the log for each test.
std::vector<std::string> gEvents;

OSStatus NotifyProc(void*, AudioUnitRenderActionFlags* flags, const AudioTimeStamp*, UInt32 bus,
                    UInt32 frames, AudioBufferList* list) {
    // Records the flags as a number with the bus, frame count and buffer count. With the standard
    // flag bits, 4 is the pre-render call and 8 is the post-render call, so a normal render logs
    // "notify 4 bus 0 64 2".
    gEvents.push_back("notify " + std::to_string(*flags) + " bus " + std::to_string(bus) + " " +
                      std::to_string(frames) + " " + std::to_string(list->mNumberBuffers));
    return noErr;
}

// TestAU opened as a host opens it: stereo float formats, 64 frames per
// slice, a render callback on input 0, initialised.
class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Keeps the TestAU behind the instance so tests can read its internal state next to the
        // component calls.
        ASSERT_EQ(OpenAComponent(TestComponent::Get(), &unit), noErr);
        plug = TestComponent::Plug(unit);
        // Both scopes of element 0 get the same stereo float format before initialisation, so
        // input and output channel counts match.
        for (UInt32 scope : {kAudioUnitScope_Input, kAudioUnitScope_Output}) {
            const AudioStreamBasicDescription format = FloatFormat(2);
            ASSERT_EQ(AudioUnitSetProperty(unit, kAudioUnitProperty_StreamFormat, scope, 0, &format,
                                           sizeof format),
                      noErr);
        }
        const UInt32 frames = kFrames;
        ASSERT_EQ(AudioUnitSetProperty(unit, kAudioUnitProperty_MaximumFramesPerSlice,
                                       kAudioUnitScope_Global, 0, &frames, sizeof frames),
                  noErr);
        // The callback's refCon is this fixture's input, so the tests read pulls and set failures
        // through input.
        ASSERT_EQ(SetCallback(HostInputProc, &input), noErr);
        ASSERT_EQ(AudioUnitInitialize(unit), noErr);
        // Clears the log last, so only calls made by the test itself appear in it.
        gEvents.clear();
    }
    void TearDown() override { EXPECT_EQ(CloseComponent(unit), noErr); }

    // Installs proc on input element 0; a null proc disconnects the input, as the later test
    // shows.
    OSStatus SetCallback(AURenderCallback proc, void* refCon) {
        const AURenderCallbackStruct callback = {proc, refCon};
        return AudioUnitSetProperty(unit, kAudioUnitProperty_SetRenderCallback,
                                    kAudioUnitScope_Input, 0, &callback, sizeof callback);
    }
    // Builds a stamp that carries only a sample time, with action flags starting at zero; bus 0
    // and kFrames are the defaults most tests use.
    OSStatus Render(double t, HostOutput& out, UInt32 bus = 0, UInt32 frames = kFrames) {
        const AudioTimeStamp stamp = SampleTime(t);
        AudioUnitRenderActionFlags flags = 0;
        return AudioUnitRender(unit, &flags, &stamp, bus, frames, out.List());
    }
    // Output channel c holds the source's channel c from time t.
    static void ExpectSource(const HostOutput& out, int c, double t) {
        // ASSERT ends this helper at the first wrong sample, so a broken block reports one frame
        // instead of 64.
        for (UInt32 i = 0; i < kFrames; ++i)
            ASSERT_FLOAT_EQ(out.Data(c)[i], Source(c, t + i)) << "channel " << c << " frame " << i;
    }

    AudioUnit unit = nullptr;
    // Not owned here: it comes from the unit, and CloseComponent in TearDown ends it.
    TestAU* plug = nullptr;
    HostInput input;
};

// Rendering a second time with the same stamp must not pull again, yet both outputs get the same
// data; the new stamp kFrames makes the pull count go from 1 to 2.
TEST_F(RenderTest, OneTimeStampPullsOnce) {
    HostOutput first(2), again(2);
    ASSERT_EQ(Render(0, first), noErr);
    ASSERT_EQ(Render(0, again), noErr);
    EXPECT_EQ(input.calls, 1);
    for (int c = 0; c < 2; ++c) {
        ExpectSource(first, c, 0);
        ExpectSource(again, c, 0);
    }
    ASSERT_EQ(Render(kFrames, first), noErr);
    EXPECT_EQ(input.calls, 2);
    ExpectSource(first, 1, kFrames);
}

TEST_F(RenderTest, ResetOrInitializeStartsTheTimeLineAgain) {
    // A host that stops, resets and plays again from sample 0 hands a new
    // block under the time stamp of the first one.
    HostOutput out(2);
    ASSERT_EQ(Render(0, out), noErr);
    // Reset makes the unit forget the last stamp, so rendering at 0 again pulls (2 calls);
    // uninitialising and initialising again does the same (3 calls).
    ASSERT_EQ(AudioUnitReset(unit, kAudioUnitScope_Global, 0), noErr);
    ASSERT_EQ(Render(0, out), noErr);
    EXPECT_EQ(input.calls, 2);
    ASSERT_EQ(AudioUnitUninitialize(unit), noErr);
    ASSERT_EQ(AudioUnitInitialize(unit), noErr);
    ASSERT_EQ(Render(0, out), noErr);
    EXPECT_EQ(input.calls, 3);
}

TEST_F(RenderTest, BadCallsAreRefusedWithoutNotifications) {
    // The notifier is installed first, so any notification fired by a refused call would show up
    // in gEvents.
    AudioUnitAddRenderNotify(unit, NotifyProc, nullptr);
    HostOutput out(2);
    AudioUnitRenderActionFlags flags = 0;
    AudioTimeStamp noSampleTime = SampleTime(0);
    // The stamp keeps its sample-time value, but its flags no longer mark that value as valid.
    noSampleTime.mFlags = kAudioTimeStampHostTimeValid;
    const AudioTimeStamp stamp = SampleTime(0);
    // The refused calls are, in order: a stamp with no valid sample time, a null stamp, output bus
    // 1, one frame over the maximum, and a null buffer list.
    EXPECT_EQ(AudioUnitRender(unit, &flags, &noSampleTime, 0, kFrames, out.List()), kBadValue);
    EXPECT_EQ(AudioUnitRender(unit, &flags, nullptr, 0, kFrames, out.List()), kBadValue);
    EXPECT_EQ(AudioUnitRender(unit, &flags, &stamp, 1, kFrames, out.List()), kBadValue);
    EXPECT_EQ(AudioUnitRender(unit, &flags, &stamp, 0, kFrames + 1, out.List()), kBadValue);
    EXPECT_EQ(AudioUnitRender(unit, &flags, &stamp, 0, kFrames, nullptr), kBadValue);
    // A host buffer one frame short would be written past its end.
    HostOutput shortOut(2);
    // Buffer 1 claims 63 frames of 4-byte floats, while the render asks for 64.
    shortOut.list.mBuffers[1].mDataByteSize = (kFrames - 1) * 4;
    EXPECT_EQ(AudioUnitRender(unit, &flags, &stamp, 0, kFrames, shortOut.List()), kBadValue);
    // 7.0f is what an untouched HostOutput holds, as these checks read it, so buffer 0 must not be
    // partly written before buffer 1 is refused.
    EXPECT_EQ(shortOut.samples[0], std::vector<float>(kFrames, 7.0f));
    // Checks are made before anything runs: there are no notifications, no pull and no write to
    // out.
    EXPECT_TRUE(gEvents.empty());
    EXPECT_EQ(input.calls, 0);
    EXPECT_EQ(out.samples[0][0], 7.0f);
    // The maximum frames per slice itself renders.
    EXPECT_EQ(AudioUnitRender(unit, &flags, &stamp, 0, kFrames, out.List()), noErr);
}

TEST_F(RenderTest, NotificationsBracketThePull) {
    // Routing the pull into the same log records its order relative to the pre- and post-render
    // notifications.
    input.events = &gEvents;
    AudioUnitAddRenderNotify(unit, NotifyProc, nullptr);
    HostOutput out(2);
    ASSERT_EQ(Render(0, out), noErr);
    EXPECT_EQ(gEvents,
              (std::vector<std::string>{"notify 4 bus 0 64 2", "pull", "notify 8 bus 0 64 2"}));
}

TEST_F(RenderTest, NullBuffersGetTheUnitsStorage) {
    // The second argument gives buffers with no data, which the unit must point at two separate
    // blocks of its own, each 64 * 4 = 256 bytes.
    HostOutput out(2, true);
    ASSERT_EQ(Render(0, out), noErr);
    ASSERT_NE(out.Data(0), nullptr);
    ASSERT_NE(out.Data(1), nullptr);
    EXPECT_NE(out.Data(0), out.Data(1));
    EXPECT_EQ(out.list.mBuffers[1].mDataByteSize, kFrames * 4);
    ExpectSource(out, 0, 0);
    ExpectSource(out, 1, 0);
}

TEST_F(RenderTest, UpstreamFailureLeavesTheOutputAndIsRetried) {
    AudioUnitAddRenderNotify(unit, NotifyProc, nullptr);
    // The callback's error must reach the host unchanged.
    input.status = -1234;
    HostOutput out(2);
    EXPECT_EQ(Render(0, out), -1234);
    EXPECT_EQ(out.samples[0], std::vector<float>(kFrames, 7.0f));
    EXPECT_EQ(out.samples[1], std::vector<float>(kFrames, 7.0f));
    // Only the pre-render notification fires; no post-render call follows a failed pull.
    EXPECT_EQ(gEvents, std::vector<std::string>{"notify 4 bus 0 64 2"});
    // The failed time stamp was not taken: the next render pulls it again.
    input.status = noErr;
    ASSERT_EQ(Render(0, out), noErr);
    // The retry at the same stamp counts as a second pull instead of being served from a cache.
    EXPECT_EQ(input.calls, 2);
    ExpectSource(out, 0, 0);
}

TEST_F(RenderTest, FewerBuffersConnectFewerChannelsAndMoreGetSilence) {
    HostOutput one(1);
    // One host buffer means only output channel 0 is connected for this render.
    ASSERT_EQ(Render(0, one), noErr);
    EXPECT_TRUE(plug->IsOutputChannelConnected(0));
    EXPECT_FALSE(plug->IsOutputChannelConnected(1));
    ExpectSource(one, 0, 0);

    // Buffers past the bus's two channels read silence from the unit's own
    // storage, never another channel's or past a buffer.
    HostOutput three(3, true);
    // Buffers 0 and 1 have no data while buffer 2 points at host memory, so the check can tell
    // whether the unit swapped the pointer.
    three.list.mBuffers[2].mData = three.samples[2].data();
    // The time moves to kFrames so this render pulls new input instead of reusing the one-channel
    // render.
    ASSERT_EQ(Render(kFrames, three), noErr);
    EXPECT_TRUE(plug->IsOutputChannelConnected(1));
    ExpectSource(three, 0, kFrames);
    ExpectSource(three, 1, kFrames);
    // The unit must redirect buffer 2 to its own zeroed storage and leave the host's samples at
    // 7.0f.
    EXPECT_NE(three.Data(2), three.samples[2].data());
    for (UInt32 i = 0; i < kFrames; ++i) ASSERT_EQ(three.Data(2)[i], 0.0f);
    EXPECT_EQ(three.samples[2], std::vector<float>(kFrames, 7.0f));
}

TEST_F(RenderTest, BypassCopiesTheInput) {
    const UInt32 on = 1;
    ASSERT_EQ(AudioUnitSetProperty(unit, kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0,
                                   &on, sizeof on),
              noErr);
    HostOutput out(2);
    ASSERT_EQ(Render(0, out), noErr);
    // When bypassed, the plug's processing is never called, and the output is the pulled input.
    EXPECT_EQ(plug->mProcessCalls, 0);
    ExpectSource(out, 1, 0);
}

// A host that tries a setting and keeps its own when it is refused: the unit
// keeps its formats, rate, latency and frames per slice, and still
// initialises and renders.
TEST_F(RenderTest, RefusedSettingsLeaveTheUnitAsItWas) {
    // Only the field that matches id is read; the other fields stay zero.
    struct Case {
        const char* what;
        AudioUnitPropertyID id;
        AudioUnitScope scope;
        AudioStreamBasicDescription format; // StreamFormat
        Float64 rate;                       // SampleRate
        UInt32 frames;                      // MaximumFramesPerSlice
    };
    AudioStreamBasicDescription interleaved = FloatFormat(2);
    // This has no non-interleaved flag, so the two channels would share one buffer.
    interleaved.mFormatFlags = kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked;
    AudioStreamBasicDescription integer = FloatFormat(2);
    integer.mFormatFlags = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked |
                           kAudioFormatFlagIsNonInterleaved;
    integer.mBitsPerChannel = 16;
    // One 16-bit sample per frame and packet in each channel's buffer.
    integer.mBytesPerFrame = integer.mBytesPerPacket = 2;
    const UInt32 kIn = kAudioUnitScope_Input, kOut = kAudioUnitScope_Output;
    const UInt32 kGlobal = kAudioUnitScope_Global;
    const Case cases[] = {
        {"3 channels", kAudioUnitProperty_StreamFormat, kIn, FloatFormat(3), 0, 0},
        {"no channels", kAudioUnitProperty_StreamFormat, kOut, FloatFormat(0), 0, 0},
        {"interleaved", kAudioUnitProperty_StreamFormat, kIn, interleaved, 0, 0},
        {"16-bit integer", kAudioUnitProperty_StreamFormat, kOut, integer, 0, 0},
        {"format at -1 Hz", kAudioUnitProperty_StreamFormat, kIn, FloatFormat(2, -1.0), 0, 0},
        {"format at NaN Hz", kAudioUnitProperty_StreamFormat, kOut, FloatFormat(2, NAN), 0, 0},
        {"format at 1 Hz", kAudioUnitProperty_StreamFormat, kIn, FloatFormat(2, 1.0), 0, 0},
        {"format at 1e12 Hz", kAudioUnitProperty_StreamFormat, kOut, FloatFormat(2, 1e12), 0, 0},
        {"rate 1 Hz", kAudioUnitProperty_SampleRate, kGlobal, {}, 1.0, 0},
        {"rate 1e12 Hz", kAudioUnitProperty_SampleRate, kGlobal, {}, 1e12, 0},
        {"rate infinite", kAudioUnitProperty_SampleRate, kGlobal, {}, INFINITY, 0},
        {"2^31 - 1 frames", kAudioUnitProperty_MaximumFramesPerSlice, kGlobal, {}, 0, 0x7FFFFFFF},
        {"2^29 frames", kAudioUnitProperty_MaximumFramesPerSlice, kGlobal, {}, 0, 0x20000000},
    };
    // The latency the unit reports at its 44100 Hz rate, compared exactly after each refusal.
    const Float64 latency = 2048.0 / 44100.0;
    for (const Case& c : cases) {
        // Picks the field and size that match the property, so each case sends the value its
        // property expects.
        const void* data =
            c.id == kAudioUnitProperty_StreamFormat ? static_cast<const void*>(&c.format)
            : c.id == kAudioUnitProperty_SampleRate ? static_cast<const void*>(&c.rate)
                                                    : &c.frames;
        const UInt32 size = c.id == kAudioUnitProperty_StreamFormat ? sizeof c.format
                            : c.id == kAudioUnitProperty_SampleRate ? sizeof c.rate
                                                                    : sizeof c.frames;
        // Each setting must be refused and must leave channels, rate, block size and latency as
        // SetUp left them.
        EXPECT_NE(AudioUnitSetProperty(unit, c.id, c.scope, 0, data, size), noErr) << c.what;
        EXPECT_EQ(plug->GetInBus(0)->mNHostChannels, 2) << c.what;
        EXPECT_EQ(plug->GetOutBus(0)->mNHostChannels, 2) << c.what;
        EXPECT_EQ(plug->GetSampleRate(), 44100.0) << c.what;
        EXPECT_EQ(plug->GetBlockSize(), static_cast<int>(kFrames)) << c.what;
        Float64 reported = 0.0;
        UInt32 reportedSize = sizeof reported;
        EXPECT_EQ(AudioUnitGetProperty(unit, kAudioUnitProperty_Latency, kGlobal, 0, &reported,
                                       &reportedSize),
                  noErr);
        EXPECT_EQ(reported, latency) << c.what;
        // Initialising again and rendering show the unit still works after the refusal.
        EXPECT_EQ(AudioUnitInitialize(unit), noErr) << c.what;
        HostOutput out(2);
        ASSERT_EQ(Render(0, out), noErr) << c.what;
        ExpectSource(out, 1, 0);
    }
}

// Wherever the heap runs out while the buffers grow, the unit keeps the
// frames per slice it had and renders them.
TEST_F(RenderTest, FramesPerSliceTheHeapCannotHoldAreRefused) {
    plug->mLog.reserve(16); // Reset logs without allocating
    const UInt32 frames = 8192;
    OSStatus status = noErr;
    int allowed = 0;
    // allowed is the number of allocations permitted before the heap fails. It grows until the set
    // succeeds, and every failure on the way must be refused cleanly.
    for (;; ++allowed) {
        {
            // The failure exists only for the set call; it ends before the checks and the render
            // below.
            testsupport::AllocFailure failure(allowed);
            status = AudioUnitSetProperty(unit, kAudioUnitProperty_MaximumFramesPerSlice,
                                          kAudioUnitScope_Global, 0, &frames, sizeof frames);
        }
        if (status == noErr) break;
        // Stops the loop if growing to 8192 frames never succeeds within 64 allocations.
        ASSERT_LT(allowed, 64);
        EXPECT_EQ(status, kBadValue);
        EXPECT_EQ(plug->GetBlockSize(), static_cast<int>(kFrames)) << allowed;
        HostOutput out(2);
        // Each try renders at a new stamp, such as 3 * 64 = 192 for allowed = 3, so each render
        // pulls fresh input.
        ASSERT_EQ(Render(allowed * kFrames, out), noErr) << allowed;
        ExpectSource(out, 0, allowed * kFrames);
    }
    // Growing from 64 to 8192 frames must allocate at least once; otherwise allocation failure was
    // never exercised.
    EXPECT_GT(allowed, 0);
    EXPECT_EQ(plug->GetBlockSize(), static_cast<int>(frames));
}

TEST_F(RenderTest, RendersAllocateNothing) {
    // Render notifications are called without allocating too.
    int notified = 0;
    // A lambda with no capture converts to the plain function pointer that AURenderCallback needs.
    AudioUnitAddRenderNotify(
        unit,
        [](void* refCon, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32, UInt32,
           AudioBufferList*) -> OSStatus {
            ++*static_cast<int*>(refCon);
            return noErr;
        },
        &notified);
    HostOutput out(2), spare(3, true);
    // The first render runs before counting starts, so any first-use setup is left out of the
    // count.
    ASSERT_EQ(Render(0, out), noErr);
    testsupport::AllocCounter counter;
    for (int b = 1; b < 20; ++b) {
        ASSERT_EQ(Render(b * kFrames, out), noErr);
        // The spare list, with three buffers that have no data, reuses the stamp just rendered,
        // which covers both the cached path and the redirected-silence path.
        ASSERT_EQ(Render(b * kFrames, spare), noErr);
    }
    EXPECT_EQ(counter.Count(), 0);
    // There are two notifications per render over 1 + 2 * 19 = 39 renders, which is 78; this
    // includes renders answered from the cache.
    EXPECT_EQ(notified, 2 * (1 + 2 * 19));
}

TEST(IEffectAURender, InputBusWithoutAFormatTakesItsPlugChannels) {
    // A TestAU built directly, not through the component manager, so no stream format is ever set
    // on its input.
    TestAU plug;
    HostInput input;
    const AURenderCallbackStruct callback = {HostInputProc, &input};
    ASSERT_EQ(plug.SetProperty(kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0,
                               sizeof callback, &callback),
              noErr);
    // With no input format set, the bus takes its host channel count, 2, from the plug's own
    // channels.
    EXPECT_EQ(plug.GetInputConnection(0)->mConnType, IEffectAU::ConnectionKind::RenderCallback);
    EXPECT_TRUE(plug.GetInBus(0)->mConnected);
    EXPECT_EQ(plug.GetInBus(0)->mNHostChannels, 2);
    EXPECT_TRUE(plug.IsInputChannelConnected(1));
    // A null proc disconnects.
    const AURenderCallbackStruct none = {nullptr, nullptr};
    ASSERT_EQ(plug.SetProperty(kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0,
                               sizeof none, &none),
              noErr);
    EXPECT_EQ(plug.GetInputConnection(0)->mConnType, IEffectAU::ConnectionKind::NotConnected);
    EXPECT_FALSE(plug.IsInputChannelConnected(0));
}

TEST(IEffectAURender, BusesOfMoreThan128ChannelsAreRefusedBeforePulling) {
    // The assertion below shows that this configuration gives an input bus of 200 host channels.
    TestAU plug("200-2-0");
    plug.SetBlockSize(16);
    HostInput input;
    const AURenderCallbackStruct callback = {HostInputProc, &input};
    plug.SetProperty(kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0,
                     sizeof callback, &callback);
    ASSERT_EQ(plug.GetInBus(0)->mNHostChannels, 200);
    HostOutput out(2);
    const AudioTimeStamp stamp = SampleTime(0);
    // The plug itself is the refCon of the render entry; the too-wide bus is refused before
    // HostInputProc runs.
    EXPECT_EQ(IEffectAU::RenderProc(&plug, nullptr, &stamp, 0, 16, out.List()), kBadValue);
    EXPECT_EQ(input.calls, 0);
}

TEST(IEffectAURender, ProcessingRunsWithTheLastConnectedOutputBus) {
    // The assertion below shows that this configuration gives two output buses.
    TestAU plug("0-4-0", true);
    plug.SetBlockSize(kFrames);
    ASSERT_EQ(plug.NOutBuses(), 2);
    HostOutput bus0(2), bus1(2);
    struct Step {
        double t;
        UInt32 bus;
        int processCalls;
    };
    // Bus 1 is unconnected until its first render, so bus 0 processes then.
    const Step steps[] = {{0, 0, 1}, {0, 1, 2}, {64, 0, 2}, {64, 1, 3}};
    for (const Step& s : steps) {
        const AudioTimeStamp stamp = SampleTime(s.t);
        ASSERT_EQ(IEffectAU::RenderProc(&plug, nullptr, &stamp, s.bus, kFrames,
                                        (s.bus ? bus1 : bus0).List()),
                  noErr);
        EXPECT_EQ(plug.mProcessCalls, s.processCalls) << s.t << " " << s.bus;
    }
}

// ---- Connections to another unit ----

// An upstream unit of its own component: answers its output stream format,
// renders a known signal, and offers its render function for fast dispatch
// when asked to.
struct FakeUpstream {
    // When true, FakeEntry answers the fast-dispatch property with FastRender.
    bool offerFastDispatch = false;
    // When true, FakeEntry refuses the stream-format query, which makes connecting fail.
    bool refuseFormat = false;
    // Counts renders that come through the component entry.
    int entryRenders = 0;
    // Counts renders made through the fast-dispatch function.
    int fastRenders = 0;
    int shortChannel = -1;      // this buffer is handed back one frame short
    UInt32 reportedBuffers = 0; // non-zero: the list is handed back with this count
    // Two kFrames-long buffers that FakeRender hands out when the caller's buffers have no data.
    std::vector<float> storage[2] = {std::vector<float>(kFrames), std::vector<float>(kFrames)};
};
// Open sets this object as every fake instance's storage, so the tests and FakeEntry share one
// state.
FakeUpstream gFake;

// Fills at most two buffers, pointing any buffer with no data at its own storage. It can then
// return one buffer 4 bytes, or one float, short, or report fewer buffers than it filled.
OSStatus FakeRender(void* storage, AudioUnitRenderActionFlags*, const AudioTimeStamp* stamp, UInt32,
                    UInt32 frames, AudioBufferList* list) {
    FakeUpstream* fake = static_cast<FakeUpstream*>(storage);
    for (UInt32 c = 0; c < list->mNumberBuffers && c < 2; ++c) {
        if (!list->mBuffers[c].mData) list->mBuffers[c].mData = fake->storage[c].data();
        float* data = static_cast<float*>(list->mBuffers[c].mData);
        for (UInt32 i = 0; i < frames; ++i) data[i] = Source(c, stamp->mSampleTime + i);
    }
    if (fake->shortChannel >= 0) list->mBuffers[fake->shortChannel].mDataByteSize -= 4;
    if (fake->reportedBuffers > 0) list->mNumberBuffers = fake->reportedBuffers;
    return noErr;
}

// Bumps the count, then renders exactly as the entry path does, so the two routes differ only in
// which counter moves.
OSStatus FastRender(void* storage, AudioUnitRenderActionFlags* flags, const AudioTimeStamp* stamp,
                    UInt32 bus, UInt32 frames, AudioBufferList* list) {
    ++static_cast<FakeUpstream*>(storage)->fastRenders;
    return FakeRender(storage, flags, stamp, bus, frames, list);
}

// Dispatches component selectors to the fake. The parameter positions follow the calls it serves:
// property id first, then data and size at 3 and 4, and the render arguments in order. Any
// property the fake does not answer gets kAudioUnitErr_InvalidProperty.
ComponentResult FakeEntry(ComponentParameters* params, void* storage) {
    switch (params->what) {
    case kComponentOpenSelect:
        SetComponentInstanceStorage(ComponentParam<ComponentInstance>(params, 0), &gFake);
        return noErr;
    case kComponentCloseSelect:
        return noErr;
    case kAudioUnitGetPropertySelect: {
        const UInt32 id = ComponentParam<UInt32>(params, 0);
        void* data = ComponentParam<void*>(params, 3);
        UInt32* size = ComponentParam<UInt32*>(params, 4);
        if (id == kAudioUnitProperty_StreamFormat && !gFake.refuseFormat) {
            const AudioStreamBasicDescription format = FloatFormat(2);
            std::memcpy(data, &format, sizeof format);
            *size = sizeof format;
            return noErr;
        }
        if (id == kAudioUnitProperty_FastDispatch && gFake.offerFastDispatch) {
            AURenderCallback proc = FastRender;
            std::memcpy(data, &proc, sizeof proc);
            *size = sizeof proc;
            return noErr;
        }
        return kAudioUnitErr_InvalidProperty;
    }
    case kAudioUnitRenderSelect:
        ++gFake.entryRenders;
        return FakeRender(storage, ComponentParam<AudioUnitRenderActionFlags*>(params, 0),
                          ComponentParam<const AudioTimeStamp*>(params, 1),
                          ComponentParam<UInt32>(params, 2), ComponentParam<UInt32>(params, 3),
                          ComponentParam<AudioBufferList*>(params, 4));
    default:
        return badComponentSelector;
    }
}

class ConnectionTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // A fresh FakeUpstream, so flags and counters from earlier tests do not carry over.
        gFake = FakeUpstream();
        // A function-local static registers the fake component once per process, and every test
        // reuses it.
        static Component component = [] {
            ComponentDescription description = {0x61756678, 0x66616B65, 0x54657374, 0, 0};
            return RegisterComponentEntry(FakeEntry, &description, "Test: upstream", 1);
        }();
        ASSERT_EQ(OpenAComponent(component, &upstream), noErr);
    }
    void TearDown() override {
        // The upstream is closed before the unit it feeds.
        CloseComponent(upstream);
        RenderTest::TearDown();
    }
    OSStatus Connect(AudioUnit source) {
        // This connects output 0 of source to input 0 of the unit under test.
        const AudioUnitConnection connection = {source, 0, 0};
        return AudioUnitSetProperty(unit, kAudioUnitProperty_MakeConnection, kAudioUnitScope_Input,
                                    0, &connection, sizeof connection);
    }
    AudioUnit upstream = nullptr;
};

TEST_F(ConnectionTest, EveryKindPullsItsOwnWay) {
    struct Case {
        bool fast;
        IEffectAU::ConnectionKind kind;
        int number; // of the kind, as stored
        int entryRenders, fastRenders;
    };
    // Without fast dispatch the stored kind is 2 and the render goes through the entry; with it
    // the kind is 1 and the render goes through FastRender. Neither case touches the host
    // callback.
    for (const Case& c : {Case{false, IEffectAU::ConnectionKind::DirectNoFastProc, 2, 1, 0},
                          Case{true, IEffectAU::ConnectionKind::DirectFastProc, 1, 0, 1}}) {
        gFake.offerFastDispatch = c.fast;
        gFake.entryRenders = gFake.fastRenders = 0;
        ASSERT_EQ(Connect(upstream), noErr);
        EXPECT_EQ(plug->GetInputConnection(0)->mConnType, c.kind);
        EXPECT_EQ(static_cast<int>(plug->GetInputConnection(0)->mConnType), c.number);
        HostOutput out(2);
        // The cases use different stamps, 200 and 100, so neither render can be answered from a
        // cache.
        ASSERT_EQ(Render(c.fast ? 100 : 200, out), noErr);
        EXPECT_EQ(gFake.entryRenders, c.entryRenders);
        EXPECT_EQ(gFake.fastRenders, c.fastRenders);
        EXPECT_EQ(input.calls, 0);
        ExpectSource(out, 1, c.fast ? 100 : 200);
    }
    // A null source disconnects; the render callback set before is gone too.
    ASSERT_EQ(Connect(nullptr), noErr);
    EXPECT_EQ(plug->GetInputConnection(0)->mConnType, IEffectAU::ConnectionKind::NotConnected);
}

TEST_F(ConnectionTest, ShortOrMissingUpstreamBuffersFeedSilence) {
    struct Case {
        int shortChannel;
        UInt32 reportedBuffers;
        int silentChannel;
    };
    // In the first case buffer 0 comes back one frame short, rendered at 0. In the second the list
    // comes back with one buffer, so channel 1 is missing, rendered at 64. In each case the
    // affected channel must read zeros while the other carries the source.
    for (const Case& c : {Case{0, 0, 0}, Case{-1, 1, 1}}) {
        gFake.shortChannel = c.shortChannel;
        gFake.reportedBuffers = c.reportedBuffers;
        ASSERT_EQ(Connect(upstream), noErr);
        HostOutput out(2);
        ASSERT_EQ(Render(c.silentChannel * kFrames, out), noErr);
        EXPECT_EQ(out.samples[c.silentChannel], std::vector<float>(kFrames, 0.0f));
        ExpectSource(out, 1 - c.silentChannel, c.silentChannel * kFrames);
    }
}

TEST_F(ConnectionTest, RefusedConnectionsLeaveTheInputCleared) {
    gFake.refuseFormat = true;
    // The upstream's refusal of the format query is passed back, and the input stays cleared.
    EXPECT_EQ(Connect(upstream), kAudioUnitErr_InvalidProperty);
    EXPECT_EQ(plug->GetInputConnection(0)->mConnType, IEffectAU::ConnectionKind::NotConnected);
    EXPECT_FALSE(plug->GetInBus(0)->mConnected);

    // Targets destination input 1, and this also fails with the same status.
    const AudioUnitConnection toBus1 = {upstream, 0, 1};
    EXPECT_EQ(AudioUnitSetProperty(unit, kAudioUnitProperty_MakeConnection, kAudioUnitScope_Input,
                                   0, &toBus1, sizeof toBus1),
              kAudioUnitErr_InvalidProperty);
}

TEST_F(ConnectionTest, AUnitFedByItselfIsRefusedNotRecursed) {
    // The unit accepts the connection, but rendering must end with kBadValue and leave the host
    // buffer at 7.0f, instead of pulling from itself.
    ASSERT_EQ(Connect(unit), noErr);
    HostOutput out(2);
    EXPECT_EQ(Render(0, out), kBadValue);
    EXPECT_EQ(out.samples[0], std::vector<float>(kFrames, 7.0f));
}

} // namespace
