// The plug-in as an Audio Unit host sees it: opened through its component
// entry and driven only through Audio Unit calls.
#include "plugin/Stemvolta.h"

#include "tests/support/AllocCounter.h"
#include "tests/support/AllocFailure.h"
#include "tests/support/ModelFileWriter.h"
#include "tests/support/TestAUHost.h"
#include "tests/support/TestResources.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using testau::FloatFormat;
using testau::SampleTime;
using testmodels::TestResources;

constexpr double kPi = 3.14159265358979323846;
constexpr UInt32 kGlobal = kAudioUnitScope_Global;
constexpr UInt32 kBlock = 512;
constexpr const char* kBundleID = "org.stemvolta.component-test";

// The resources folder the component's plug-ins read their models from.
TestResources* gResources = nullptr;

IEffectAU* CreateStemvolta() {
    IEffectInstanceInfo info;
    info.mBundleID.Set(kBundleID);
    info.mCocoaViewFactoryClassName.Set("Stemvolta_View");
    return new Stemvolta(info, Stemvolta::Adopt(gResources ? gResources->NewGraphics() : nullptr));
}

ComponentResult StemvoltaEntry(ComponentParameters* params, void* storage) {
    return IEffectAUEntry(params, storage, &CreateStemvolta);
}

Component StemvoltaComponent() {
    static Component component = [] {
        ComponentDescription description = {kAudioUnitType_Effect, 0x70716539 /* pqe9 */,
                                            0x4372566E /* CrVn */, 0, 0};
        return RegisterComponentEntry(&StemvoltaEntry, &description, "Corvena: QX Stemvolta",
                                      Stemvolta::kVersion);
    }();
    return component;
}

std::string Text(CFStringRef string) {
    char text[256];
    if (!string || !CFStringGetCString(string, text, sizeof text, kCFStringEncodingUTF8))
        return "(none)";
    return text;
}

// A host of one unit over test models whose masks are all 1 (so the stems
// sum to the mix): formats, slice size and an input callback set as a host
// sets them, then one render call per block.
class ComponentHost {
public:
    explicit ComponentHost(double rate) : mRate(rate) {
        for (int k = 0; k < 4; ++k) mResources.SetModel(k, testmodels::ConstantMaskModel(1.0f));
        gResources = &mResources;
        mOpened = OpenAComponent(StemvoltaComponent(), &mUnit) == noErr;
        gResources = nullptr;
    }
    ~ComponentHost() {
        if (mOpened) CloseComponent(mUnit);
    }
    ComponentHost(const ComponentHost&) = delete;
    ComponentHost& operator=(const ComponentHost&) = delete;

    AudioUnit Unit() const { return mUnit; }

    // What a host does before it renders; false when the unit refused a step.
    bool Prepare() { return Prepare(true, false); }
    // setSlice false: the default slice size (1024 frames) stays; lateCallback:
    // the input callback is set after AudioUnitInitialize.
    bool Prepare(bool setSlice, bool lateCallback) {
        if (!mOpened || !SetFormats()) return false;
        const AURenderCallbackStruct callback = {&Input, this};
        const auto connect = [&] {
            return AudioUnitSetProperty(mUnit, kAudioUnitProperty_SetRenderCallback,
                                        kAudioUnitScope_Input, 0, &callback,
                                        sizeof callback) == noErr;
        };
        return (!setSlice || SetMaxFrames(kBlock) == noErr) && (lateCallback || connect()) &&
               AudioUnitInitialize(mUnit) == noErr && (!lateCallback || connect());
    }

    // Both buses' formats at the host's rate, as a host sets them while the
    // unit is uninitialised.
    bool SetFormats() {
        for (UInt32 scope : {kAudioUnitScope_Input, kAudioUnitScope_Output}) {
            const AudioStreamBasicDescription format = FloatFormat(mChannels, mRate);
            if (AudioUnitSetProperty(mUnit, kAudioUnitProperty_StreamFormat, scope, 0, &format,
                                     sizeof format) != noErr)
                return false;
        }
        return true;
    }

    // Uninitialises the unit, sets the formats (rate, channels per bus) and
    // initialises it again, as a host does when its session changes.
    bool Reinitialize(double rate, UInt32 channels) {
        mRate = rate;
        mChannels = channels;
        return AudioUnitUninitialize(mUnit) == noErr && SetFormats() &&
               AudioUnitInitialize(mUnit) == noErr;
    }

    // Renders blocks of `frames` samples of source(channel, t), from time 0;
    // every render, from the first, is counted for allocations.
    template <class Source>
    bool Play(int blocks, Source source, int64_t* allocations, UInt32 frames = kBlock) {
        const size_t total = static_cast<size_t>(blocks) * frames;
        for (int c = 0; c < 2; ++c) {
            mIn[c].resize(total);
            mOut[c].assign(total, 0.0f);
            for (size_t t = 0; t < total; ++t) mIn[c][t] = source(c, static_cast<double>(t));
        }
        testsupport::AllocCounter counter;
        for (int b = 0; b < blocks; ++b) {
            const size_t start = static_cast<size_t>(b) * frames;
            struct {
                UInt32 mNumberBuffers;
                AudioBuffer mBuffers[2];
            } list = {
                2,
                {{1, frames * 4, mOut[0].data() + start}, {1, frames * 4, mOut[1].data() + start}}};
            const AudioTimeStamp stamp = SampleTime(static_cast<double>(start));
            AudioUnitRenderActionFlags flags = 0;
            if (AudioUnitRender(mUnit, &flags, &stamp, 0, frames,
                                reinterpret_cast<AudioBufferList*>(&list)) != noErr)
                return false;
        }
        if (allocations) *allocations = counter.Count();
        return true;
    }

    OSStatus SetMaxFrames(UInt32 frames) {
        return AudioUnitSetProperty(mUnit, kAudioUnitProperty_MaximumFramesPerSlice, kGlobal, 0,
                                    &frames, sizeof frames);
    }
    UInt32 MaxFrames() const {
        UInt32 frames = 0, size = sizeof frames;
        AudioUnitGetProperty(mUnit, kAudioUnitProperty_MaximumFramesPerSlice, kGlobal, 0, &frames,
                             &size);
        return frames;
    }
    // The largest output sample magnitude of the last Play, on either channel.
    float Loudest() const {
        float loudest = 0.0f;
        for (const std::vector<float>& out : mOut)
            for (float v : out) loudest = std::max(loudest, std::fabs(v));
        return loudest;
    }

    // The latency the unit reports, in samples at the host rate.
    long LatencySamples() const {
        Float64 seconds = 0;
        UInt32 size = sizeof seconds;
        AudioUnitGetProperty(mUnit, kAudioUnitProperty_Latency, kGlobal, 0, &seconds, &size);
        return std::lround(seconds * mRate);
    }

    std::vector<float> mIn[2], mOut[2];

private:
    static OSStatus Input(void* refCon, AudioUnitRenderActionFlags*, const AudioTimeStamp* stamp,
                          UInt32, UInt32 frames, AudioBufferList* list) {
        const ComponentHost* host = static_cast<ComponentHost*>(refCon);
        const size_t t = static_cast<size_t>(stamp->mSampleTime);
        for (UInt32 c = 0; c < list->mNumberBuffers && c < 2; ++c)
            std::copy_n(host->mIn[c].data() + t, frames,
                        static_cast<float*>(list->mBuffers[c].mData));
        return noErr;
    }

    double mRate;
    UInt32 mChannels = 2;
    TestResources mResources;
    AudioUnit mUnit = nullptr;
    bool mOpened = false;
};

struct RateCase {
    double rate;
    long latency;
};

class StemvoltaComponentRender : public ::testing::TestWithParam<RateCase> {};

// With every level at 0 dB the output is the input, one latency later.
TEST_P(StemvoltaComponentRender, OutputIsTheInputOneLatencyLater) {
    const RateCase c = GetParam();
    ComponentHost host(c.rate);
    ASSERT_TRUE(host.Prepare());
    ASSERT_EQ(host.LatencySamples(), c.latency);
    const auto mix = [&](int channel, double t) {
        return static_cast<float>(0.2 * std::sin(2 * kPi * 220.0 * t / c.rate + channel) +
                                  0.15 * std::sin(2 * kPi * 1250.0 * t / c.rate) +
                                  0.1 * std::sin(2 * kPi * 6100.0 * t / c.rate));
    };
    int64_t allocations = -1;
    const int threads = testsupport::ThreadCount();
    ASSERT_TRUE(host.Play(200, mix, &allocations));
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(testsupport::ThreadCount(), threads);

    // Past the fade-in and the first frames.
    const size_t settled = 3 * 2048;
    double worst = 0.0;
    for (int ch = 0; ch < 2; ++ch)
        for (size_t t = settled; t + c.latency < host.mOut[ch].size(); ++t)
            worst =
                std::max(worst, std::fabs(double(host.mOut[ch][t + c.latency]) - host.mIn[ch][t]));
    // The windows' overlap ripple and float rounding stay near 1e-5; a sample
    // of misalignment would differ by about 0.1.
    EXPECT_LT(worst, 1e-4) << "largest difference";
}

// Initialise prepares all the first block needs, whatever rate, channels,
// slice size and connections the host sets around it: no render allocates
// or frees, from the first on, and the sound comes through.
TEST(StemvoltaComponent, NoRenderAllocatesAfterAnyInitialise) {
    struct Session {
        double rate;
        UInt32 channels;
    };
    const auto play = [](ComponentHost& host, double rate) {
        const auto tone = [rate](int, double t) {
            return static_cast<float>(0.3 * std::sin(2 * kPi * 440.0 * t / rate));
        };
        int64_t allocations = -1;
        ASSERT_TRUE(host.Play(16, tone, &allocations));
        EXPECT_EQ(allocations, 0);
        EXPECT_GT(host.Loudest(), 0.1f) << "the tone comes out after the latency";
    };
    // Fresh units, prepared in the orders hosts use.
    for (bool setSlice : {true, false}) {
        for (bool lateCallback : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << "slice set " << setSlice << ", callback set late " << lateCallback);
            ComponentHost host(48000.0);
            ASSERT_TRUE(host.Prepare(setSlice, lateCallback));
            play(host, 48000.0);
        }
    }
    // One unit initialised again for each session.
    const Session sessions[] = {{44100.0, 2}, {48000.0, 2}, {96000.0, 1}, {44100.0, 2}};
    ComponentHost host(sessions[0].rate);
    ASSERT_TRUE(host.Prepare());
    for (const Session& session : sessions) {
        SCOPED_TRACE(testing::Message() << session.rate << " Hz, " << session.channels << " ch");
        if (&session != sessions) {
            ASSERT_TRUE(host.Reinitialize(session.rate, session.channels));
        }
        play(host, session.rate);
    }
}

// A slice size that some buffer of the unit cannot grow to is refused, at
// whichever allocation memory runs out: the previous size stays, and the
// unit renders at it as before, with its sound and without allocating.
TEST(StemvoltaComponent, ASliceSizeThatCannotBeHeldIsRefused) {
    constexpr OSStatus kInvalidPropertyValue = -10851;
    constexpr UInt32 kLarger = 16384;
    // 48 kHz: the rate converters need room too.
    ComponentHost host(48000.0);
    ASSERT_TRUE(host.Prepare());
    const auto tone = [](int channel, double t) {
        return static_cast<float>(0.3 * std::sin(2 * kPi * 440.0 * t / 48000.0 + channel));
    };
    ASSERT_TRUE(host.Play(12, tone, nullptr));
    OSStatus status = kInvalidPropertyValue;
    int refused = 0;
    for (int64_t allowed = 0; allowed < 100000 && status != noErr; ++allowed) {
        {
            testsupport::AllocFailure failure(allowed);
            status = host.SetMaxFrames(kLarger);
        }
        if (status == noErr) break;
        SCOPED_TRACE(testing::Message() << "allocation " << allowed + 1 << " failed");
        ++refused;
        ASSERT_EQ(status, kInvalidPropertyValue);
        ASSERT_EQ(host.MaxFrames(), kBlock);
        int64_t allocations = -1;
        ASSERT_TRUE(host.Play(12, tone, &allocations));
        ASSERT_EQ(allocations, 0);
        ASSERT_GT(host.Loudest(), 0.1f);
    }
    ASSERT_EQ(status, noErr);
    EXPECT_GT(refused, 3) << "the size needs several allocations";
    EXPECT_EQ(host.MaxFrames(), kLarger);
    int64_t allocations = -1;
    ASSERT_TRUE(host.Play(3, tone, &allocations, kLarger));
    EXPECT_EQ(allocations, 0);
    EXPECT_GT(host.Loudest(), 0.1f);
}

// In a child whose address space is capped a little above what it uses,
// slices of 262,144 and 1,048,576 frames: each is refused with the previous
// size kept (and renders at that size carry the tone), or taken with renders
// of that size that carry the tone; never taken with silence. 0, or the
// code of what went wrong.
enum CappedOutcome {
    kCappedOk = 0,
    kNoCap,
    kTakenElsewhere,
    kRenderFailed,
    kTakenSilent,
    kRefusedChanged,
    kRefusedSilent,
    kOtherStatus
};

int CheckHugeSlicesCapped(ComponentHost& host, rlim_t headroomMB) {
    constexpr UInt32 kSizes[] = {262144, 1048576};
    // Two blocks: the first of a size may be the chain's latency of silence.
    constexpr int kBlocks = 2;
    constexpr size_t kMostFrames = kBlocks * 1048576;
    // The test's own buffers, grown before the cap: renders under it
    // allocate only in the unit.
    for (std::vector<float>* v : {&host.mIn[0], &host.mIn[1], &host.mOut[0], &host.mOut[1]})
        v->reserve(kMostFrames);
    long pages = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    const bool read = statm && std::fscanf(statm, "%ld", &pages) == 1;
    if (statm) std::fclose(statm);
    const rlimit cap = {static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (headroomMB << 20),
                        RLIM_INFINITY};
    if (!read || setrlimit(RLIMIT_AS, &cap) != 0) return kNoCap;
    const auto tone = [](int channel, double t) {
        return static_cast<float>(0.3 * std::sin(2 * kPi * 440.0 * t / 48000.0 + channel));
    };
    for (UInt32 frames : kSizes) {
        const UInt32 previous = host.MaxFrames();
        const OSStatus status = host.SetMaxFrames(frames);
        std::fprintf(stderr, "%u frames with %u MB to spare: %s\n", frames,
                     static_cast<unsigned>(headroomMB), status == noErr ? "taken" : "refused");
        if (status == noErr) {
            if (host.MaxFrames() != frames) return kTakenElsewhere;
            if (!host.Play(kBlocks, tone, nullptr, frames)) return kRenderFailed;
            if (!(host.Loudest() > 0.1f)) return kTakenSilent;
        } else if (status == -10851) {
            if (host.MaxFrames() != previous) return kRefusedChanged;
            if (!host.Play(8, tone, nullptr, previous)) return kRenderFailed;
            if (!(host.Loudest() > 0.1f)) return kRefusedSilent;
        } else {
            return kOtherStatus;
        }
    }
    return kCappedOk;
}

TEST(StemvoltaComponent, HugeSlicesUnderACappedAddressSpace) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' shadow memory takes more address space than any cap";
#endif
    ComponentHost host(48000.0);
    ASSERT_TRUE(host.Prepare());
    // 40 MB holds neither size, 100 MB the smaller one (as this build runs).
    for (rlim_t headroomMB : {40, 100}) {
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) _exit(CheckHugeSlicesCapped(host, headroomMB));
        ASSERT_GT(child, 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), kCappedOk)
            << headroomMB << " MB: 1 no cap, 2 another size taken, 3 a render failed, 4 taken "
            << "with silence, 5 refused but changed, 6 refused and silent, 7 another status";
    }
}

INSTANTIATE_TEST_SUITE_P(HostRates, StemvoltaComponentRender,
                         ::testing::Values(RateCase{44100.0, 2560}, RateCase{48000.0, 2787}));

TEST(StemvoltaComponent, SilenceInIsSilenceOut) {
    ComponentHost host(48000.0);
    ASSERT_TRUE(host.Prepare());
    ASSERT_TRUE(host.Play(
        40, [](int, double) { return 0.0f; }, nullptr));
    for (const std::vector<float>& out : host.mOut)
        EXPECT_EQ(*std::max_element(out.begin(), out.end(),
                                    [](float a, float b) { return std::fabs(a) < std::fabs(b); }),
                  0.0f);
}

// ---- What a host reads before it renders ----

class StemvoltaComponentProperties : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(unit); }
    template <class T> OSStatus Get(UInt32 id, UInt32 scope, UInt32 element, T* value) {
        UInt32 size = sizeof *value;
        return AudioUnitGetProperty(unit, id, scope, element, value, &size);
    }
    ComponentHost host{44100.0};
    AudioUnit unit = host.Unit();
};

TEST_F(StemvoltaComponentProperties, ParametersAndChannels) {
    AudioUnitParameterID ids[20];
    UInt32 size = sizeof ids;
    ASSERT_EQ(AudioUnitGetProperty(unit, kAudioUnitProperty_ParameterList, kGlobal, 0, ids, &size),
              noErr);
    EXPECT_EQ(size, 13 * sizeof(AudioUnitParameterID));

    AUChannelInfo channels[4];
    size = sizeof channels;
    ASSERT_EQ(AudioUnitGetProperty(unit, kAudioUnitProperty_SupportedNumChannels, kGlobal, 0,
                                   channels, &size),
              noErr);
    ASSERT_EQ(size, 2 * sizeof(AUChannelInfo));
    EXPECT_EQ(channels[0].inChannels * 10 + channels[0].outChannels, 11);
    EXPECT_EQ(channels[1].inChannels * 10 + channels[1].outChannels, 22);

    struct Case {
        int first, last;
        UInt32 unit;
        const char* unitName; // null: none
        bool named;
    };
    for (const Case& c : {Case{0, 3, kAudioUnitParameterUnit_CustomUnit, "dB", true},
                          Case{4, 8, kAudioUnitParameterUnit_CustomUnit, "%", true},
                          Case{9, 12, kAudioUnitParameterUnit_Generic, nullptr, false}}) {
        for (int p = c.first; p <= c.last; ++p) {
            AudioUnitParameterInfo info;
            ASSERT_EQ(Get(kAudioUnitProperty_ParameterInfo, kGlobal, p, &info), noErr) << p;
            EXPECT_EQ(info.unit, c.unit) << p;
            EXPECT_EQ(Text(info.unitName), c.unitName ? c.unitName : "(none)") << p;
            EXPECT_EQ(info.name[0] != '\0', c.named) << p;
            EXPECT_EQ(info.flags, 0xC8000010u) << p;
            if (info.unitName) CFRelease(info.unitName);
            CFRelease(info.cfNameString);
        }
    }

    ASSERT_EQ(AudioUnitSetParameter(unit, Stemvolta::kBass, kGlobal, 0, -6.0f, 0), noErr);
    AudioUnitParameterStringFromValue text = {Stemvolta::kBass, nullptr, nullptr};
    ASSERT_EQ(Get(kAudioUnitProperty_ParameterStringFromValue, kGlobal, 0, &text), noErr);
    EXPECT_EQ(Text(text.outString), "-6.0");
    CFRelease(text.outString);
}

TEST_F(StemvoltaComponentProperties, LatencyFollowsTheRateAtOnce) {
    Float64 seconds = 0;
    ASSERT_EQ(Get(kAudioUnitProperty_Latency, kGlobal, 0, &seconds), noErr);
    EXPECT_DOUBLE_EQ(seconds, 2560.0 / 44100.0);
    const Float64 rate = 48000.0;
    ASSERT_EQ(
        AudioUnitSetProperty(unit, kAudioUnitProperty_SampleRate, kGlobal, 0, &rate, sizeof rate),
        noErr);
    ASSERT_EQ(Get(kAudioUnitProperty_Latency, kGlobal, 0, &seconds), noErr);
    EXPECT_DOUBLE_EQ(seconds, 2787.0 / 48000.0);
    // A stream format's rate re-rates the chain the same way.
    const AudioStreamBasicDescription format = FloatFormat(2, 44100.0);
    ASSERT_EQ(AudioUnitSetProperty(unit, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0,
                                   &format, sizeof format),
              noErr);
    ASSERT_EQ(Get(kAudioUnitProperty_Latency, kGlobal, 0, &seconds), noErr);
    EXPECT_DOUBLE_EQ(seconds, 2560.0 / 44100.0);

    // Rates the chain cannot run are refused, by either property, and the
    // latency stays what the chain has.
    for (Float64 bad : {1.0, Stemvolta::kMinChainRate - 1, Stemvolta::kMaxChainRate + 1, 1e12}) {
        EXPECT_EQ(
            AudioUnitSetProperty(unit, kAudioUnitProperty_SampleRate, kGlobal, 0, &bad, sizeof bad),
            kAudioUnitErr_InvalidPropertyValue)
            << bad;
        const AudioStreamBasicDescription badFormat = FloatFormat(2, bad);
        EXPECT_EQ(AudioUnitSetProperty(unit, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input,
                                       0, &badFormat, sizeof badFormat),
                  kAudioUnitErr_InvalidPropertyValue)
            << bad;
        ASSERT_EQ(Get(kAudioUnitProperty_Latency, kGlobal, 0, &seconds), noErr);
        EXPECT_DOUBLE_EQ(seconds, 2560.0 / 44100.0) << bad;
    }
}

TEST_F(StemvoltaComponentProperties, CocoaViewAndHostIdentity) {
    testau::TempBundle bundle(kBundleID);
    ASSERT_TRUE(bundle.Ok());
    AudioUnitCocoaViewInfo view = {};
    ASSERT_EQ(Get(kAudioUnitProperty_CocoaUI, kGlobal, 0, &view), noErr);
    EXPECT_EQ(Text(view.mCocoaAUViewClass[0]), "Stemvolta_View");
    CFRelease(view.mCocoaAUViewBundleLocation);
    CFRelease(view.mCocoaAUViewClass[0]);

    CFStringRef name = CFStringCreateWithCString(nullptr, "Reaper", kCFStringEncodingUTF8);
    const AUHostIdentifier identifier = {name, {5, 0x42, 0, 0}};
    EXPECT_EQ(AudioUnitSetProperty(unit, kAudioUnitProperty_AUHostIdentifier, kGlobal, 0,
                                   &identifier, sizeof identifier),
              noErr);
    CFRelease(name);
    const Stemvolta* plug = static_cast<Stemvolta*>(GetComponentInstanceStorage(unit));
    EXPECT_EQ(plug->GetHostVersion(), 0x50402);
}

class StemvoltaLatencyAnswer : public ::testing::TestWithParam<bool> {};

// A host that answers each latency change with a reset, or with the rate the
// unit has, hears of each real change once and keeps running.
TEST_P(StemvoltaLatencyAnswer, IsToldEachRealChangeOnce) {
    ComponentHost host(44100.0);
    ASSERT_TRUE(host.Prepare());
    const AudioUnit unit = host.Unit();
    testau::LatencyAnswer answer;
    answer.setsRate = GetParam();
    ASSERT_EQ(AudioUnitAddPropertyListener(unit, kAudioUnitProperty_Latency, testau::AnswerLatency,
                                           &answer),
              noErr);
    EXPECT_EQ(AudioUnitReset(unit, kGlobal, 0), noErr);
    EXPECT_TRUE(answer.told.empty());
    ASSERT_EQ(testau::SetRate(unit, 48000.0), noErr);
    const std::vector<Float64> at48k = {2787 / 48000.0};
    EXPECT_EQ(answer.told, at48k);
    ASSERT_EQ(testau::SetRate(unit, 48000.0), noErr);
    EXPECT_EQ(AudioUnitReset(unit, kGlobal, 0), noErr);
    EXPECT_EQ(answer.told, at48k);
    ASSERT_EQ(testau::SetRate(unit, 44100.0), noErr);
    EXPECT_EQ(answer.told, (std::vector<Float64>{at48k[0], 2560 / 44100.0}));
}

INSTANTIATE_TEST_SUITE_P(ResetOrSameRate, StemvoltaLatencyAnswer, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "SetsTheRateItHas" : "Resets");
                         });

} // namespace
