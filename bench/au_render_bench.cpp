// The plug-in rendered as an Audio Unit host renders it (through the
// component entry, host float buffers, a render callback for the input)
// beside the same chain driven off-host with double buffers, stereo in
// 512-frame blocks on one core, with the shipped networks (plugin/resources)
// or, with --models=DIR, another resources folder holding "dummy.txt".
//
// Prints first, for host rates of 44100 and 48000 Hz, each road's real-time
// factor (seconds of audio per CPU second of the thread), the adapter's
// overhead (the render's CPU time over the off-host chain's, minus one, the
// two run block for block in turn) and that ratio itself. Then the two as
// timed benchmarks.
#include "framework/IGraphicsFolder.h"
#include "plugin/Stemvolta.h"
#include "tests/support/StemvoltaTestHost.h"

#include "bench/BenchArgs.h"
#include "bench/BenchModels.h"
#include "bench/BenchTimes.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kBlock = 512;
const char* gModelsDir = STEMVOLTA_RESOURCES_DIR;

// One second of a stereo mix that loops without a seam (whole cycles).
std::vector<float> Signal(double rate, int channel) {
    const int n = static_cast<int>(rate);
    std::vector<float> samples(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double x = i / rate;
        samples[static_cast<size_t>(i)] = static_cast<float>(
            0.3 * std::sin(2 * M_PI * 220.0 * x + channel) + 0.2 * std::sin(2 * M_PI * 3100.0 * x) +
            0.1 * std::sin(2 * M_PI * 9000.0 * x * (1.0 + 0.01 * channel)));
    }
    return samples;
}

// ---- The off-host chain ----

struct OffHost {
    explicit OffHost(double rate) : signal{Signal(rate, 0), Signal(rate, 1)} {
        plug = std::make_unique<testmodels::TestStemvolta>(new IGraphicsFolder(gModelsDir));
        plug->Start(rate, kBlock, 2);
        for (int b = 0; b < 20; ++b) Block(); // past the latency
    }
    void Block() {
        const size_t n = signal[0].size();
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < kBlock; ++i) host.in[c][i] = signal[c][(t + i) % n];
        t += kBlock;
        host.Process(*plug);
    }
    std::vector<float> signal[2];
    std::unique_ptr<testmodels::TestStemvolta> plug;
    testmodels::HostBlock host{2, kBlock};
    size_t t = 0;
};

// ---- Through the component entry ----

IEffectAU* CreateStemvolta() {
    IEffectInstanceInfo info;
    info.mBundleID.Set("org.stemvolta.bench");
    info.mCocoaViewFactoryClassName.Set("Stemvolta_View");
    std::unique_ptr<Stemvolta> plug(
        new Stemvolta(info, Stemvolta::Adopt(new IGraphicsFolder(gModelsDir))));
    // As the shipped factory: an instance without its models is refused (the
    // entry turns the exception into a failed open) rather than timed while
    // it renders silence.
    plug->CheckModels();
    return plug.release();
}

ComponentResult Entry(ComponentParameters* params, void* storage) {
    return IEffectAUEntry(params, storage, &CreateStemvolta);
}

struct Hosted {
    explicit Hosted(double rate) : signal{Signal(rate, 0), Signal(rate, 1)} {
        static Component component = [] {
            ComponentDescription description = {kAudioUnitType_Effect, 0x70716539, 0x4372566E, 0,
                                                0};
            return RegisterComponentEntry(&Entry, &description, "Corvena: QX Stemvolta",
                                          Stemvolta::kVersion);
        }();
        ok = OpenAComponent(component, &unit) == noErr;
        AudioStreamBasicDescription format = {};
        format.mSampleRate = rate;
        format.mFormatID = kAudioFormatLinearPCM;
        format.mFormatFlags =
            kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked | kAudioFormatFlagIsNonInterleaved;
        format.mBytesPerPacket = format.mBytesPerFrame = 4;
        format.mFramesPerPacket = 1;
        format.mChannelsPerFrame = 2;
        format.mBitsPerChannel = 32;
        for (UInt32 scope : {kAudioUnitScope_Input, kAudioUnitScope_Output})
            ok = ok && AudioUnitSetProperty(unit, kAudioUnitProperty_StreamFormat, scope, 0,
                                            &format, sizeof format) == noErr;
        const UInt32 frames = kBlock;
        const AURenderCallbackStruct callback = {&Input, this};
        ok = ok &&
             AudioUnitSetProperty(unit, kAudioUnitProperty_MaximumFramesPerSlice,
                                  kAudioUnitScope_Global, 0, &frames, sizeof frames) == noErr &&
             AudioUnitSetProperty(unit, kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input,
                                  0, &callback, sizeof callback) == noErr &&
             AudioUnitInitialize(unit) == noErr;
        for (int c = 0; c < 2; ++c) out[c].resize(kBlock);
        for (int b = 0; ok && b < 20; ++b) ok = Block();
    }
    ~Hosted() {
        if (unit) CloseComponent(unit);
    }
    bool Block() {
        struct {
            UInt32 mNumberBuffers;
            AudioBuffer mBuffers[2];
        } list = {2, {{1, kBlock * 4, out[0].data()}, {1, kBlock * 4, out[1].data()}}};
        AudioTimeStamp stamp = {};
        stamp.mSampleTime = static_cast<double>(t);
        stamp.mFlags = kAudioTimeStampSampleTimeValid;
        t += kBlock;
        AudioUnitRenderActionFlags flags = 0;
        return AudioUnitRender(unit, &flags, &stamp, 0, kBlock,
                               reinterpret_cast<AudioBufferList*>(&list)) == noErr;
    }
    static OSStatus Input(void* refCon, AudioUnitRenderActionFlags*, const AudioTimeStamp* stamp,
                          UInt32, UInt32 frames, AudioBufferList* list) {
        const Hosted* self = static_cast<Hosted*>(refCon);
        const size_t n = self->signal[0].size();
        const size_t t = static_cast<size_t>(stamp->mSampleTime);
        for (UInt32 c = 0; c < list->mNumberBuffers && c < 2; ++c) {
            float* data = static_cast<float*>(list->mBuffers[c].mData);
            for (UInt32 i = 0; i < frames; ++i) data[i] = self->signal[c][(t + i) % n];
        }
        return noErr;
    }

    std::vector<float> signal[2];
    std::vector<float> out[2];
    AudioUnit unit = nullptr;
    size_t t = 0;
    bool ok = false;
};

void BM_OffHostChain(benchmark::State& state) {
    OffHost chain(static_cast<double>(state.range(0)));
    for (auto _ : state) {
        chain.Block();
        benchmark::DoNotOptimize(chain.host.out[0].data());
    }
}

void BM_ComponentRender(benchmark::State& state) {
    Hosted hosted(static_cast<double>(state.range(0)));
    if (!hosted.ok) {
        state.SkipWithError("the unit refused its set-up or a render");
        return;
    }
    for (auto _ : state) {
        if (!hosted.Block()) {
            state.SkipWithError("render failed");
            break;
        }
        benchmark::DoNotOptimize(hosted.out[0].data());
    }
}

BENCHMARK(BM_OffHostChain)->Arg(44100)->Arg(48000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComponentRender)->Arg(44100)->Arg(48000)->Unit(benchmark::kMicrosecond);

// Thread CPU time in nanoseconds.
double CpuNs() {
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return 1e9 * static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec);
}

// Both roads side by side, block for block, so that whatever else the
// machine does falls on both alike: seconds of audio at each rate. False
// (after a message) when the unit refuses its set-up or a render.
bool PrintPairedFigures(double seconds) {
    for (double rate : {44100.0, 48000.0}) {
        OffHost chain(rate);
        Hosted hosted(rate);
        if (!hosted.ok) {
            std::fprintf(stderr, "au_render_bench: %.0f Hz: the unit refused its set-up\n", rate);
            return false;
        }
        const int blocks = static_cast<int>(seconds * rate / kBlock);
        double chainNs = 0.0, renderNs = 0.0;
        for (int b = 0; b < blocks; ++b) {
            const double t0 = CpuNs();
            chain.Block();
            const double t1 = CpuNs();
            const bool rendered = hosted.Block();
            renderNs += CpuNs() - t1;
            if (!rendered) {
                std::fprintf(stderr, "au_render_bench: %.0f Hz: a render failed\n", rate);
                return false;
            }
            chainNs += t1 - t0;
        }
        const double audioNs = 1e9 * blocks * kBlock / rate;
        std::printf("%.0f Hz stereo, %.0f s of audio: real-time factor off-host %.1f, through "
                    "the component entry %.1f; adapter overhead %+.2f %%\n",
                    rate, seconds, audioNs / chainNs, audioNs / renderNs,
                    100.0 * (renderNs / chainNs - 1.0));
        char what[80];
        std::snprintf(what, sizeof what,
                      "%.0f Hz render through the component entry / off-host chain", rate);
        benchsupport::PrintRatio(what, renderNs, chainNs);
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = benchsupport::TakeSecondsAndModels(argc, argv, &gModelsDir, 60.0);
    if (!benchsupport::AllModelsLoad("au_render_bench", gModelsDir)) return 1;
    benchsupport::Initialize(argc, argv, 2.0);
    if (!PrintPairedFigures(seconds)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
