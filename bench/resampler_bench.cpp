// The plug-in's two rate converters at 48000 Hz, stereo, as the chain runs
// them: host blocks of 512 frames to 44100 Hz (one converter per channel),
// and 512-frame hops at 44100 Hz back to the host rate. Beside each,
// libsamplerate's SRC_SINC_FASTEST, also a windowed sinc, on the same
// stream (interleaved stereo, its float samples).
//
// Whether the two do the same work is measured, not assumed: each benchmark
// reports its converter's spurious levels (counters "band_dB" and
// "whole_dB"): a second of the timed tones (440 and 9000 Hz), with a 23025
// Hz tone above the output's Nyquist frequency where the stream is
// downsampled, converted in 512-frame blocks; the strongest component of the
// output apart from the two tones (300 Hz either side), relative to the 440
// Hz tone, below 17640 Hz (the band both keep clean) and in the whole output.
// Prints both converters' times and levels per direction at the end.
//
// The time ratio is printed for 44100 -> 48000 Hz only, where both are clean
// in the whole output (ours near -127 dB, libsamplerate near -115 dB). From
// 48000 to 44100 Hz ours keeps the band below 17640 Hz the cleaner (-130
// against -113 dB) but lets the aliases of the input's top 2 kHz through into
// the output's top 2 kHz (-37 dB for the 23025 Hz tone), which libsamplerate
// stops (-106 dB): that ratio would compare different work.
#include "bench/BenchSpectrum.h"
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

// The quality check's input (see the header): a second at inRate.
std::vector<double> QualitySignal(double inRate, double outRate) {
    std::vector<double> s = Channel(0, inRate);
    if (inRate > outRate)
        for (size_t i = 0; i < s.size(); ++i)
            s[i] += 0.3 * std::sin(2 * M_PI * (outRate + inRate) / 4 * i / inRate);
    return s;
}

// The strongest component below topHz of a converter's output at outRate,
// apart from the two tones, relative to the 440 Hz tone in dB (-400 when
// nothing is found; 0 when the output is too short).
double SpuriousDb(const std::vector<double>& out, double outRate, double topHz) {
    constexpr int kFftSize = 16384;
    const std::vector<double> spectrum = benchsupport::HannSpectrum(out, kFftSize);
    if (spectrum.empty()) return 0.0;
    const double binHz = outRate / kFftSize;
    double tone = 0, spurious = 0;
    for (size_t k = 1; k < spectrum.size() && k * binHz < topHz; ++k) {
        const double hz = k * binHz;
        if (std::fabs(hz - 440.0) <= 300.0)
            tone = std::max(tone, spectrum[k]);
        else if (std::fabs(hz - 9000.0) > 300.0)
            spurious = std::max(spurious, spectrum[k]);
    }
    return tone > 0 && spurious > 0 ? 20 * std::log10(spurious / tone) : -400.0;
}

// Our converter's output of in, fed in 512-frame blocks, one channel.
std::vector<double> OursOutput(const std::vector<double>& in, double inRate, double outRate) {
    StreamResampler converter;
    ConfigureStemResampler(converter, inRate, outRate);
    converter.Reserve(kBlock, 1);
    const int room = static_cast<int>(kBlock * outRate / inRate) + 8;
    std::vector<double> block(static_cast<size_t>(room)), out;
    for (size_t at = 0; at + kBlock <= in.size(); at += kBlock) {
        double* dst = nullptr;
        const int granted = converter.ResamplePrepare(kBlock, 1, &dst);
        std::copy(in.begin() + at, in.begin() + at + granted, dst);
        const int made = converter.ResampleOut(block.data(), granted, room, 1);
        out.insert(out.end(), block.begin(), block.begin() + made);
    }
    return out;
}

// libsamplerate's output of in, fed in 512-frame blocks of floats, one
// channel; empty when the converter cannot be had.
std::vector<double> LibsamplerateOutput(const std::vector<double>& in, double inRate,
                                        double outRate) {
    int error = 0;
    SRC_STATE* src = src_new(SRC_SINC_FASTEST, 1, &error);
    if (!src) return {};
    const int room = static_cast<int>(kBlock * outRate / inRate) + 8;
    std::vector<float> block(kBlock), made(static_cast<size_t>(room));
    std::vector<double> out;
    for (size_t at = 0; at + kBlock <= in.size(); at += kBlock) {
        std::copy(in.begin() + at, in.begin() + at + kBlock, block.begin());
        SRC_DATA data{};
        data.data_in = block.data();
        data.input_frames = kBlock;
        data.data_out = made.data();
        data.output_frames = room;
        data.src_ratio = outRate / inRate;
        if (src_process(src, &data) != 0) break;
        out.insert(out.end(), made.begin(), made.begin() + data.output_frames_gen);
    }
    src_delete(src);
    return out;
}

// A converter's spurious levels (dB): in the band both converters keep
// clean, below 0.8 of 44100 Hz's Nyquist frequency, and in the whole output.
struct Spurious {
    double band, whole;
};
constexpr double kCleanBandHz = 17640.0;

Spurious MeasureSpurious(const std::vector<double>& out, double outRate) {
    return {SpuriousDb(out, outRate, kCleanBandHz), SpuriousDb(out, outRate, outRate / 2)};
}
Spurious OursSpurious(double inRate, double outRate) {
    return MeasureSpurious(OursOutput(QualitySignal(inRate, outRate), inRate, outRate), outRate);
}
Spurious LibsamplerateSpurious(double inRate, double outRate) {
    return MeasureSpurious(LibsamplerateOutput(QualitySignal(inRate, outRate), inRate, outRate),
                           outRate);
}

void ReportSpurious(benchmark::State& state, const Spurious& s) {
    state.counters["band_dB"] = s.band;
    state.counters["whole_dB"] = s.whole;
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
    ReportSpurious(state, OursSpurious(inRate, outRate));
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
    ReportSpurious(state, LibsamplerateSpurious(inRate, outRate));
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
        double inRate, outRate;
        const char* ours;
        const char* theirs;
        bool sameWork; // see the header
    } directions[] = {
        {"48000 -> 44100 Hz", kHostRate, kStftRate, "BM_OursToStft", "BM_SincFastestToStft", false},
        {"44100 -> 48000 Hz", kStftRate, kHostRate, "BM_OursToHost", "BM_SincFastestToHost", true}};
    for (const auto& d : directions) {
        const double ours = reporter.Ns(d.ours), theirs = reporter.Ns(d.theirs);
        if (ours <= 0 || theirs <= 0) continue;
        const Spurious o = OursSpurious(d.inRate, d.outRate);
        const Spurious t = LibsamplerateSpurious(d.inRate, d.outRate);
        std::printf("rate converter %s, stereo 512-frame blocks: ours %.1f us, spurious %.1f dB "
                    "below 17640 Hz, %.1f dB in all; libsamplerate SRC_SINC_FASTEST %.1f us, "
                    "%.1f dB, %.1f dB\n",
                    d.name, ours / 1e3, o.band, o.whole, theirs / 1e3, t.band, t.whole);
        if (d.sameWork)
            benchsupport::PrintRatio(std::string("rate converter ") + d.name +
                                         ", ours / libsamplerate SRC_SINC_FASTEST",
                                     ours, theirs);
    }
    return 0;
}
