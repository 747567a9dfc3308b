// The whole separation chain, stereo in 512-frame host blocks, on one core,
// with the shipped networks (plugin/resources) or, with --models=DIR, the
// model files of another resources folder (one holding "dummy.txt").
//
// Prints, for host rates of 44100 and 48000 Hz:
// - the real-time factor: seconds of audio processed per second of CPU time;
// - the chain's CPU time over the four networks' predictions alone: the same
//   model inputs, recorded from the chain's own frames, predicted again in
//   this process on a pool of one thread, as the predictor runs them. What
//   the ratio has above 1 is everything the chain does besides the networks
//   (STFT, masks, rate conversion).
#include "framework/IGraphicsFolder.h"
#include "nn/nn_dispatcher.h"
#include "nn/nn_model.h"
#include "nn/nn_predict_scratch.h"
#include "nn/nn_tensor.h"
#include "plugin/MaskPredictor.h"
#include "tests/support/StemvoltaTestHost.h"

#include "bench/BenchArgs.h"
#include "bench/BenchModels.h"
#include "bench/BenchTimes.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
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
constexpr int kStems = MaskPredictor::kNumStems;

// The resources folder of the networks.
const char* gModelsDir = STEMVOLTA_RESOURCES_DIR;

// One second of the test signal per channel at the host rate, computed once:
// every partial completes whole cycles in a second, so the second loops
// without a seam, and the timed blocks only copy their input instead of
// paying for three sines per sample.
class TestSignal {
public:
    explicit TestSignal(double rate) {
        const int n = static_cast<int>(rate);
        for (int c = 0; c < 2; ++c) {
            mChannels[c].resize(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i) {
                const double x = static_cast<double>(i) / rate;
                mChannels[c][static_cast<size_t>(i)] =
                    0.3 * std::sin(2 * M_PI * 220.0 * x + c) +
                    0.2 * std::sin(2 * M_PI * 3100.0 * x) +
                    0.1 * std::sin(2 * M_PI * 9000.0 * x * (1.0 + 0.01 * c));
            }
        }
    }
    void FillBlock(testmodels::HostBlock& host, long t) const {
        const long n = static_cast<long>(mChannels[0].size());
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < kBlock; ++i)
                host.in[c][i] = mChannels[c][static_cast<size_t>((t + i) % n)];
    }

private:
    std::vector<double> mChannels[2];
};

struct Chain {
    explicit Chain(double rate) : signal(rate) {
        plug = std::make_unique<testmodels::TestStemvolta>(new IGraphicsFolder(gModelsDir));
        plug->Start(rate, kBlock, 2);
        for (int b = 0; b < 20; ++b) Block(); // past the latency
    }
    void Block() {
        signal.FillBlock(host, t);
        t += kBlock;
        host.Process(*plug);
    }
    // The model input of the predictor's last frame: its four mel frames,
    // oldest first, as floats.
    std::vector<float> ModelInput() const {
        std::vector<float> input;
        for (int age = 0; age < MaskPredictor::kHistorySize; ++age) {
            const KIT_TypedBuf<double>& frame = plug->GetPredictor()->GetHistoryEntry(age);
            for (int i = 0; i < frame.GetSize(); ++i) input.push_back(static_cast<float>(frame[i]));
        }
        return input;
    }
    const void* NewestFrame() const {
        return plug->GetPredictor()->GetHistoryEntry(MaskPredictor::kHistorySize - 1).Get();
    }

    TestSignal signal;
    std::unique_ptr<testmodels::TestStemvolta> plug;
    testmodels::HostBlock host{2, kBlock};
    long t = 0;
};

double CpuSeconds(std::clock_t since) {
    return static_cast<double>(std::clock() - since) / CLOCKS_PER_SEC;
}

struct ChainFigures {
    double audioSeconds, chainCpu, predictionCpu;
    long frames;
};

// Runs `blocks` host blocks through the chain, timed; then records the
// model inputs of the same blocks' frames (a second chain, untimed, fed the
// same signal: the chain is deterministic) and times their predictions.
ChainFigures MeasureChain(double rate, int blocks) {
    ChainFigures figures{blocks * static_cast<double>(kBlock) / rate, 0.0, 0.0, 0};
    {
        Chain chain(rate);
        const std::clock_t start = std::clock();
        for (int b = 0; b < blocks; ++b) chain.Block();
        figures.chainCpu = CpuSeconds(start);
    }
    // A 512-frame block at 44100 Hz or above holds at most one hop of the
    // STFT: a frame ran when the newest history entry changed.
    std::vector<std::vector<float>> inputs;
    {
        Chain chain(rate);
        for (int b = 0; b < blocks; ++b) {
            const void* before = chain.NewestFrame();
            chain.Block();
            if (chain.NewestFrame() != before) inputs.push_back(chain.ModelInput());
        }
    }
    figures.frames = static_cast<long>(inputs.size());

    std::array<std::unique_ptr<nn::Model>, kStems> models;
    for (int k = 0; k < kStems; ++k)
        models[k] = nn::Model::create(std::string(gModelsDir) + "/dnn-model-source" +
                                      std::to_string(k) + ".model");
    nn::Dispatcher pool(1);
    std::array<nn::PredictScratch, kStems> scratch;
    nn::Tensor input(static_cast<uint64_t>(inputs.empty() ? 1 : inputs[0].size())), output;
    for (int k = 0; k < kStems; ++k) models[k]->predict(input, output, pool, scratch[k]);
    const std::clock_t start = std::clock();
    for (const std::vector<float>& frame : inputs) {
        std::memcpy(input.data(), frame.data(), frame.size() * sizeof(float));
        for (int k = 0; k < kStems; ++k) models[k]->predict(input, output, pool, scratch[k]);
        benchmark::DoNotOptimize(output.data());
    }
    figures.predictionCpu = CpuSeconds(start);
    return figures;
}

void PrintChainFigures(double seconds) {
    for (double rate : {44100.0, 48000.0}) {
        const ChainFigures f = MeasureChain(rate, static_cast<int>(seconds * rate / kBlock));
        std::printf("chain %.0f Hz stereo, %s: %.1f s of audio in %.2f s CPU: real-time factor "
                    "%.1f\n",
                    rate, gModelsDir, f.audioSeconds, f.chainCpu, f.audioSeconds / f.chainCpu);
        std::printf("chain %.0f Hz: %.1f us per frame, four predictions alone %.1f us per frame "
                    "(%ld frames)\n",
                    rate, 1e6 * f.chainCpu / f.frames, 1e6 * f.predictionCpu / f.frames, f.frames);
        char what[64];
        std::snprintf(what, sizeof what, "chain / four predictions alone at %.0f Hz", rate);
        benchsupport::PrintRatio(what, f.chainCpu, f.predictionCpu);
    }
}

void BM_ChainStereo(benchmark::State& state) {
    Chain chain(static_cast<double>(state.range(0)));
    for (auto _ : state) {
        chain.Block();
        benchmark::DoNotOptimize(chain.host.out[0].data());
    }
    // CPU time per block against the block's duration.
    state.counters["audio_s"] =
        benchmark::Counter(static_cast<double>(kBlock) / static_cast<double>(state.range(0)),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ChainStereo)->Arg(44100)->Arg(48000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    const double seconds = benchsupport::TakeSecondsAndModels(argc, argv, &gModelsDir, 60.0);
    if (!benchsupport::AllModelsLoad("chain_bench", gModelsDir)) return 1;
    benchsupport::Initialize(argc, argv, 3.0);
    PrintChainFigures(seconds);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
