// Integer-factor oversampling (x2 and x4) of a stereo 44100 Hz stream in
// 512-frame blocks: Oversampler3's streaming form, one per channel, beside
// libsamplerate's SRC_LINEAR in its streaming form, one converter per channel.
// Each benchmark also reports the image level of its conversion of a 1 kHz
// tone: the strongest component above the input's Nyquist frequency relative
// to the tone, in dB (counter "image_dB"). Prints the time ratios ours /
// libsamplerate and both image levels at the end.
#include "bench/BenchSpectrum.h"
#include "bench/BenchTimes.h"
#include "toolkit/Oversampler3.h"

#include <benchmark/benchmark.h>
#include <samplerate.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kBlock = 512;
constexpr int kChannels = 2;
constexpr double kRate = 44100.0;
constexpr double kPi = 3.14159265358979323846;
constexpr int kFftSize = 16384;

// One block of each channel; the two channels differ in phase.
std::vector<std::vector<double>> Blocks(int block, double hz) {
    std::vector<std::vector<double>> ch(kChannels, std::vector<double>(static_cast<size_t>(block)));
    for (int c = 0; c < kChannels; ++c)
        for (int i = 0; i < block; ++i) ch[c][i] = 0.5 * std::sin(2 * kPi * hz * i / kRate + c);
    return ch;
}

// Strongest bin above 22050 Hz relative to the strongest below, in dB, of the
// last kFftSize samples of out (at kRate * factor), Hann-windowed.
double ImageLevelDb(const std::vector<double>& out, int factor) {
    const std::vector<double> spectrum = benchsupport::HannSpectrum(out, kFftSize);
    if (spectrum.empty()) return 0.0;
    const double binHz = kRate * factor / kFftSize;
    double tone = 0, image = 0;
    for (int k = 1; k < kFftSize / 2; ++k) {
        const double m = spectrum[k];
        if (k * binHz < kRate / 2 - 100)
            tone = std::max(tone, m);
        else if (k * binHz > kRate / 2 + 100)
            image = std::max(image, m);
    }
    return tone > 0 && image > 0 ? 20 * std::log10(image / tone) : -400.0;
}

// Converts one block of every channel, appending channel 0's output to
// *keep when given. The interface both converters are measured through.
using BlockConverter =
    std::function<void(const std::vector<std::vector<double>>&, std::vector<double>*)>;

// Runs a 1 kHz tone through a fresh converter long enough for the analysis.
double MeasureImages(const std::function<BlockConverter()>& make, int factor) {
    const BlockConverter convert = make();
    std::vector<double> kept;
    const int blocks = kFftSize / (kBlock * factor) + 8;
    // Phase-continuous tone: blocks cut from one long signal.
    const std::vector<std::vector<double>> whole = Blocks(blocks * kBlock, 1000.0);
    for (int b = 0; b < blocks; ++b) {
        std::vector<std::vector<double>> block(kChannels);
        for (int c = 0; c < kChannels; ++c)
            block[c].assign(whole[c].begin() + b * kBlock, whole[c].begin() + (b + 1) * kBlock);
        convert(block, &kept);
    }
    return ImageLevelDb(kept, factor);
}

BlockConverter MakeOurs(int factor) {
    auto channels = std::make_shared<std::vector<std::unique_ptr<Oversampler3>>>();
    for (int c = 0; c < kChannels; ++c) {
        channels->push_back(std::make_unique<Oversampler3>(factor, true));
        channels->back()->Reset(kRate);
    }
    return
        [channels, factor](const std::vector<std::vector<double>>& in, std::vector<double>* keep) {
            for (int c = 0; c < kChannels; ++c) {
                const double* out = (*channels)[c]->ResampleStream(in[c].data(), kBlock);
                benchmark::DoNotOptimize(out);
                if (keep && c == 0 && out) keep->insert(keep->end(), out, out + kBlock * factor);
            }
        };
}

struct SrcChannel {
    SRC_STATE* state = nullptr;
    std::vector<float> in, out;
    ~SrcChannel() {
        if (state) src_delete(state);
    }
};

BlockConverter MakeLibsamplerate(int factor) {
    auto channels = std::make_shared<std::vector<std::unique_ptr<SrcChannel>>>();
    for (int c = 0; c < kChannels; ++c) {
        auto ch = std::make_unique<SrcChannel>();
        int error = 0;
        ch->state = src_new(SRC_LINEAR, 1, &error);
        ch->in.resize(kBlock);
        ch->out.resize(static_cast<size_t>(kBlock * factor + 16));
        channels->push_back(std::move(ch));
    }
    return [channels, factor](const std::vector<std::vector<double>>& in,
                              std::vector<double>* keep) {
        for (int c = 0; c < kChannels; ++c) {
            SrcChannel& ch = *(*channels)[c];
            if (!ch.state) return;
            std::copy(in[c].begin(), in[c].end(), ch.in.begin()); // libsamplerate takes floats
            SRC_DATA data{};
            data.data_in = ch.in.data();
            data.input_frames = kBlock;
            data.data_out = ch.out.data();
            data.output_frames = static_cast<long>(ch.out.size());
            data.src_ratio = factor;
            data.end_of_input = 0;
            src_process(ch.state, &data);
            benchmark::DoNotOptimize(data.output_frames_gen);
            if (keep && c == 0)
                keep->insert(keep->end(), ch.out.begin(), ch.out.begin() + data.output_frames_gen);
        }
    };
}

void Run(benchmark::State& state, const std::function<BlockConverter()>& make, int factor) {
    const BlockConverter convert = make();
    const std::vector<std::vector<double>> block = Blocks(kBlock, 441.0);
    for (auto _ : state) {
        convert(block, nullptr);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
    state.counters["image_dB"] = MeasureImages(make, factor);
}

template <int Factor> void BM_Oversampler3(benchmark::State& state) {
    Run(
        state, [] { return MakeOurs(Factor); }, Factor);
}
template <int Factor> void BM_LibsamplerateLinear(benchmark::State& state) {
    Run(
        state, [] { return MakeLibsamplerate(Factor); }, Factor);
}
BENCHMARK_TEMPLATE(BM_Oversampler3, 2);
BENCHMARK_TEMPLATE(BM_LibsamplerateLinear, 2);
BENCHMARK_TEMPLATE(BM_Oversampler3, 4);
BENCHMARK_TEMPLATE(BM_LibsamplerateLinear, 4);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchsupport::TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (int factor : {2, 4}) {
        const std::string f = std::to_string(factor);
        const double ours = reporter.Ns("BM_Oversampler3<" + f + ">");
        const double theirs = reporter.Ns("BM_LibsamplerateLinear<" + f + ">");
        if (ours > 0 && theirs > 0)
            std::printf("x%d image level: ours %.1f dB, libsamplerate %.1f dB\n", factor,
                        MeasureImages([factor] { return MakeOurs(factor); }, factor),
                        MeasureImages([factor] { return MakeLibsamplerate(factor); }, factor));
        benchsupport::PrintRatio("x" + f + " oversampling, ours / libsamplerate SRC_LINEAR", ours,
                                 theirs);
    }
    benchmark::Shutdown();
    return 0;
}
