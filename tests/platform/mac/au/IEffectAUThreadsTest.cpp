// Two units in a plain chain, driven from two threads as a host drives them:
// listeners and render notifications that call the other unit must not stop
// either thread.
#include "tests/platform/mac/au/ListenerProbes.h"
#include "tests/support/TestAU.h"
#include "tests/support/TestAUHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using testau::FloatFormat;
using testau::LatencyComponent;
using testau::SampleTime;

constexpr UInt32 kFrames = 64;

OSStatus Silence(void*, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32, UInt32 frames,
                 AudioBufferList* list) {
    for (UInt32 c = 0; c < list->mNumberBuffers; ++c)
        std::fill_n(static_cast<float*>(list->mBuffers[c].mData), frames, 0.0f);
    return noErr;
}

// Reads a property of the unit in refCon, as a host's listener or
// notification might.
Float64 ReadLatency(void* refCon) {
    Float64 latency = 0.0;
    UInt32 size = sizeof latency;
    AudioUnitGetProperty(static_cast<AudioUnit>(refCon), kAudioUnitProperty_Latency,
                         kAudioUnitScope_Global, 0, &latency, &size);
    return latency;
}

void ReadOtherListener(void* refCon, AudioUnit, AudioUnitPropertyID, AudioUnitScope,
                       AudioUnitElement) {
    ReadLatency(refCon);
}

OSStatus ReadOtherNotify(void* refCon, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32,
                         UInt32, AudioBufferList*) {
    ReadLatency(refCon);
    return noErr;
}

// What a listener saw, and whether another thread could take the unit's
// mutex while it ran.
struct ListenerProbe : testau::MutexProbe {
    IEffectAU* plug = nullptr;
    std::vector<UInt32> bypassSeen;
    std::vector<int> latencySeen;
};

void ProbeListener(void* refCon, AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope,
                   AudioUnitElement) {
    ListenerProbe* probe = static_cast<ListenerProbe*>(refCon);
    probe->Probe();
    if (id == kAudioUnitProperty_Latency) probe->latencySeen.push_back(probe->plug->GetLatency());
    if (id == kAudioUnitProperty_BypassEffect) {
        UInt32 bypass = 99, size = sizeof bypass;
        AudioUnitGetProperty(unit, id, kAudioUnitScope_Global, 0, &bypass, &size);
        probe->bypassSeen.push_back(bypass);
    }
}

OSStatus ProbeNotify(void* refCon, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32,
                     UInt32, AudioBufferList*) {
    static_cast<ListenerProbe*>(refCon)->Probe();
    return noErr;
}

// Listeners hear of a property set before it is applied and of a new latency
// after it is stored; neither they nor the render notifications run with the
// unit's mutex held.
TEST(IEffectAUListeners, RunWithTheUnitsMutexFree) {
    AudioUnit unit = nullptr;
    ASSERT_EQ(OpenAComponent(LatencyComponent(), &unit), noErr);
    ListenerProbe probe;
    probe.plug = static_cast<IEffectAU*>(GetComponentInstanceStorage(unit));
    probe.mutex = probe.plug->GetMutex();
    for (UInt32 id : {kAudioUnitProperty_BypassEffect, kAudioUnitProperty_Latency})
        ASSERT_EQ(AudioUnitAddPropertyListener(unit, id, ProbeListener, &probe), noErr);
    ASSERT_EQ(AudioUnitAddRenderNotify(unit, ProbeNotify, &probe), noErr);
    const AURenderCallbackStruct silence = {Silence, nullptr};
    ASSERT_EQ(AudioUnitSetProperty(unit, kAudioUnitProperty_SetRenderCallback,
                                   kAudioUnitScope_Input, 0, &silence, sizeof silence),
              noErr);
    ASSERT_EQ(AudioUnitInitialize(unit), noErr);
    probe.JoinOthers();
    probe.mutexFree.clear();
    probe.latencySeen.clear();

    const UInt32 on = 1;
    ASSERT_EQ(AudioUnitSetProperty(unit, kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0,
                                   &on, sizeof on),
              noErr);
    EXPECT_EQ(probe.bypassSeen, std::vector<UInt32>{0}); // before it was applied
    // The bypass resets the unit, which changes its latency.
    ASSERT_EQ(probe.latencySeen.size(), 1u);
    const int afterBypass = probe.latencySeen[0];
    EXPECT_EQ(afterBypass, probe.plug->GetLatency());

    probe.plug->SetLatency(1000); // from the plug-in, outside any entry
    EXPECT_EQ(probe.latencySeen, (std::vector<int>{afterBypass, 1000}));
    float samples[2][kFrames];
    struct {
        UInt32 mNumberBuffers;
        AudioBuffer mBuffers[2];
    } list = {2, {{1, kFrames * 4, samples[0]}, {1, kFrames * 4, samples[1]}}};
    const AudioTimeStamp stamp = SampleTime(0);
    AudioUnitRenderActionFlags flags = 0;
    ASSERT_EQ(AudioUnitRender(unit, &flags, &stamp, 0, kFrames,
                              reinterpret_cast<AudioBufferList*>(&list)),
              noErr);
    // Bypass, Latency; Latency; pre- and post-render.
    EXPECT_EQ(probe.mutexFree, std::vector<bool>(5, true));
    probe.JoinOthers();
    CloseComponent(unit);
}

struct ChainCase {
    const char* what;
    bool aPullsB;         // else A is fed by the host
    bool aNotifyReadsB;   // A's render notification reads a property of B
    bool resetB;          // the second thread resets B, else sets B's bypass
    UInt32 bListenedProp; // B's listener on this property reads a property of A
};

std::ostream& operator<<(std::ostream& os, const ChainCase& c) {
    return os << c.what;
}

class ChainThreadsTest : public ::testing::TestWithParam<ChainCase> {
protected:
    void SetUp() override {
        for (AudioUnit* unit : {&a, &b}) {
            ASSERT_EQ(OpenAComponent(LatencyComponent(), unit), noErr);
            for (UInt32 scope : {kAudioUnitScope_Input, kAudioUnitScope_Output}) {
                const AudioStreamBasicDescription format = FloatFormat(2);
                ASSERT_EQ(AudioUnitSetProperty(*unit, kAudioUnitProperty_StreamFormat, scope, 0,
                                               &format, sizeof format),
                          noErr);
            }
            const UInt32 frames = kFrames;
            ASSERT_EQ(AudioUnitSetProperty(*unit, kAudioUnitProperty_MaximumFramesPerSlice,
                                           kAudioUnitScope_Global, 0, &frames, sizeof frames),
                      noErr);
        }
    }
    void TearDown() override {
        CloseComponent(a);
        CloseComponent(b);
    }

    AudioUnit a = nullptr;
    AudioUnit b = nullptr;
};

// Both threads keep going for the whole run. A thread stopped for good cannot
// be joined: the run fails and the process ends.
TEST_P(ChainThreadsTest, BothThreadsKeepGoing) {
    const ChainCase& c = GetParam();
    const AURenderCallbackStruct silence = {Silence, nullptr};
    ASSERT_EQ(AudioUnitSetProperty(b, kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input,
                                   0, &silence, sizeof silence),
              noErr);
    if (c.aPullsB) {
        const AudioUnitConnection connection = {b, 0, 0};
        ASSERT_EQ(AudioUnitSetProperty(a, kAudioUnitProperty_MakeConnection, kAudioUnitScope_Input,
                                       0, &connection, sizeof connection),
                  noErr);
    } else {
        ASSERT_EQ(AudioUnitSetProperty(a, kAudioUnitProperty_SetRenderCallback,
                                       kAudioUnitScope_Input, 0, &silence, sizeof silence),
                  noErr);
    }
    if (c.aNotifyReadsB) {
        ASSERT_EQ(AudioUnitAddRenderNotify(a, ReadOtherNotify, b), noErr);
    }
    ASSERT_EQ(AudioUnitAddPropertyListener(b, c.bListenedProp, ReadOtherListener, a), noErr);
    ASSERT_EQ(AudioUnitInitialize(b), noErr);
    ASSERT_EQ(AudioUnitInitialize(a), noErr);

    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    std::atomic<long> renders{0}, calls{0};
    // Both threads run for two seconds and until each has made a hundred
    // calls beside the other, however slowly a busy machine runs them.
    auto running = [&] {
        return std::chrono::steady_clock::now() < end || renders <= 100 || calls <= 100;
    };
    std::atomic<int> failures{0};
    std::mutex doneMutex;
    std::condition_variable doneChanged;
    int done = 0;
    auto finish = [&] {
        std::lock_guard<std::mutex> lock(doneMutex);
        ++done;
        doneChanged.notify_all();
    };
    std::thread renderer([&] {
        float samples[2][kFrames];
        for (double t = 0; running(); t += kFrames) {
            struct {
                UInt32 mNumberBuffers;
                AudioBuffer mBuffers[2];
            } list = {2, {{1, kFrames * 4, samples[0]}, {1, kFrames * 4, samples[1]}}};
            const AudioTimeStamp stamp = SampleTime(t);
            AudioUnitRenderActionFlags flags = 0;
            if (AudioUnitRender(a, &flags, &stamp, 0, kFrames,
                                reinterpret_cast<AudioBufferList*>(&list)) != noErr)
                ++failures;
            ++renders;
        }
        finish();
    });
    std::thread host([&] {
        for (UInt32 bypass = 0; running(); bypass ^= 1) {
            const OSStatus status =
                c.resetB ? AudioUnitReset(b, kAudioUnitScope_Global, 0)
                         : AudioUnitSetProperty(b, kAudioUnitProperty_BypassEffect,
                                                kAudioUnitScope_Global, 0, &bypass, sizeof bypass);
            if (status != noErr) ++failures;
            ++calls;
        }
        finish();
    });

    std::unique_lock<std::mutex> lock(doneMutex);
    if (!doneChanged.wait_until(lock, end + std::chrono::seconds(30), [&] { return done == 2; })) {
        ADD_FAILURE() << c.what << ": a thread stopped for good after " << renders
                      << " renders and " << calls << " host calls";
        std::fflush(nullptr);
        std::_Exit(EXIT_FAILURE);
    }
    lock.unlock();
    renderer.join();
    host.join();
    EXPECT_EQ(failures, 0);
    EXPECT_GT(renders, 100);
    EXPECT_GT(calls, 100);
}

INSTANTIATE_TEST_SUITE_P(
    TwoUnits, ChainThreadsTest,
    ::testing::Values(
        ChainCase{"latency listener of the pulled unit reads the puller while it resets", true,
                  false, true, kAudioUnitProperty_Latency},
        ChainCase{"property listener of the pulled unit reads the puller while it is set", true,
                  false, false, kAudioUnitProperty_BypassEffect},
        ChainCase{"render notification and property listener read each other's unit", false, true,
                  false, kAudioUnitProperty_BypassEffect}));

} // namespace
