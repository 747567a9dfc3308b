// The plug-in's two rate converters at 48000 Hz, stereo, as the chain runs
// them: host blocks of 512 frames to 44100 Hz (one converter per channel),
// and 512-frame hops at 44100 Hz back to the host rate. Beside each,
// libsamplerate's SRC_SINC_FASTEST on the same stream (interleaved stereo,
// its float samples). Prints the time ratios ours / libsamplerate per
// direction at the end.
#include "bench/BenchTimes.h"
#include "plugin/StemResampler.h"
#include "toolkit/StreamResampler.h"

#include <benchmark/benchmark.h>
#include <samplerate.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kBlock = 512;
constexpr int kChannels = 2;
constexpr double kHostRate = 48000.0;
constexpr double kStftRate = 44100.0;

// A second of a two-tone signal per channel at the input rate.
std::vector<double> Channel(int channel, double rate) {
    std::vector<double> s(static_cast<size_t>(rate));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = 0.5 * std::sin(2 * M_PI * 440.0 * i / rate + channel) +
               0.3 * std::sin(2 * M_PI * 9000.0 * i / rate);
    return s;
}

// One converter per channel in the plug-in's setting, fed 512-frame blocks of
// a looping signal; every output the stream has is taken.
void RunOurs(benchmark::State& state, double inRate, double outRate) {
    std::array<StreamResampler, kChannels> converters;
    std::array<std::vector<double>, kChannels> signal;
    for (int ch = 0; ch < kChannels; ++ch) {
        ConfigureStemResampler(converters[ch], inRate, outRate);
        converters[ch].Reserve(kBlock, 1);
        signal[ch] = Channel(ch, inRate);
    }
    const int room = static_cast<int>(kBlock * outRate / inRate) + 8;
    std::vector<double> out(static_cast<size_t>(room));
    size_t at = 0;
    long produced = 0;
    for (auto _ : state) {
        if (at + kBlock > signal[0].size()) at = 0;
        for (int ch = 0; ch < kChannels; ++ch) {
            double* dst = nullptr;
            const int granted = converters[ch].ResamplePrepare(kBlock, 1, &dst);
            std::copy(signal[ch].begin() + at, signal[ch].begin() + at + granted, dst);
            produced += converters[ch].ResampleOut(out.data(), granted, room, 1);
        }
        at += kBlock;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
    benchmark::DoNotOptimize(produced);
}

void RunLibsamplerate(benchmark::State& state, double inRate, double outRate) {
    int error = 0;
    SRC_STATE* src = src_new(SRC_SINC_FASTEST, kChannels, &error);
    if (!src) {
        state.SkipWithError(src_strerror(error));
        return;
    }
    std::array<std::vector<double>, kChannels> signal;
    for (int ch = 0; ch < kChannels; ++ch) signal[ch] = Channel(ch, inRate);
    std::vector<float> in(signal[0].size() * kChannels);
    for (size_t i = 0; i < signal[0].size(); ++i)
        for (int ch = 0; ch < kChannels; ++ch)
            in[i * kChannels + ch] = static_cast<float>(signal[ch][i]);
    const int room = static_cast<int>(kBlock * outRate / inRate) + 8;
    std::vector<float> out(static_cast<size_t>(room) * kChannels);
    SRC_DATA data{};
    data.src_ratio = outRate / inRate;
    size_t at = 0;
    for (auto _ : state) {
        if (at + kBlock > signal[0].size()) at = 0;
        data.data_in = in.data() + at * kChannels;
        data.input_frames = kBlock;
        data.data_out = out.data();
        data.output_frames = room;
        data.end_of_input = 0;
        benchmark::DoNotOptimize(src_process(src, &data));
        at += static_cast<size_t>(data.input_frames_used);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
    src_delete(src);
}

void BM_OursToStft(benchmark::State& state) {
    RunOurs(state, kHostRate, kStftRate);
}
void BM_OursToHost(benchmark::State& state) {
    RunOurs(state, kStftRate, kHostRate);
}
void BM_SincFastestToStft(benchmark::State& state) {
    RunLibsamplerate(state, kHostRate, kStftRate);
}
void BM_SincFastestToHost(benchmark::State& state) {
    RunLibsamplerate(state, kStftRate, kHostRate);
}
BENCHMARK(BM_OursToStft)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SincFastestToStft)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OursToHost)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SincFastestToHost)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchsupport::TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const struct {
        const char* name;
        const char* ours;
        const char* theirs;
    } directions[] = {{"48000 -> 44100 Hz", "BM_OursToStft", "BM_SincFastestToStft"},
                      {"44100 -> 48000 Hz", "BM_OursToHost", "BM_SincFastestToHost"}};
    for (const auto& d : directions) {
        const double ours = reporter.Ns(d.ours), theirs = reporter.Ns(d.theirs);
        if (ours > 0 && theirs > 0)
            std::printf("rate converters %s, stereo 512-frame blocks: ours / libsamplerate "
                        "SRC_SINC_FASTEST %.2f (%.1f us / %.1f us)\n",
                        d.name, ours / theirs, ours / 1e3, theirs / 1e3);
    }
    return 0;
}
