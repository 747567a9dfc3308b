// One prediction of the shipped mask networks (plugin/resources, or the
// model files of another resources folder with --models=DIR) on a one-thread
// pool, as the plug-in runs them, beside their dense layers' matrix-vector
// products done by OpenBLAS on one thread with the same weights. Each is run
// on one network over and over (its weights stay in the shared cache) and on
// the four networks in turn, as the plug-in runs them every frame. Prints the
// time ratios ours / OpenBLAS at the end.
#include "bench/BenchTimes.h"
#include "nn/nn_dispatcher.h"
#include "nn/nn_model.h"
#include "nn/nn_predict_scratch.h"
#include "nn/nn_tensor.h"

#include <benchmark/benchmark.h>
#include <cblas.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kStems = 4;

const char* gModelsDir = STEMVOLTA_RESOURCES_DIR;

std::string ModelPath(int stem) {
    return std::string(gModelsDir) + "/dnn-model-source" + std::to_string(stem) + ".model";
}

struct Dense {
    int units = 0, inputs = 0;
    std::vector<float> w, b;
};

// The dense layers of a model file, in order; empty when the file holds a
// layer this reader does not know (it reads the layers the training writes:
// batch normalisation, activation, embedding, flatten, dense).
std::vector<Dense> ReadDenseLayers(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                                  std::istreambuf_iterator<char>());
    size_t at = 0;
    bool ok = true;
    const auto u32 = [&]() -> uint32_t {
        uint32_t v = 0;
        if (at + 4 > bytes.size()) {
            ok = false;
            return 0;
        }
        std::memcpy(&v, bytes.data() + at, 4);
        at += 4;
        return v;
    };
    const auto floats = [&](size_t n) {
        std::vector<float> v;
        if (at + 4 * n > bytes.size()) {
            ok = false;
            return v;
        }
        v.resize(n);
        std::memcpy(v.data(), bytes.data() + at, 4 * n);
        at += 4 * n;
        return v;
    };
    std::vector<Dense> layers;
    const uint32_t count = u32();
    for (uint32_t l = 0; l < count && ok; ++l) {
        switch (u32()) {
        case 1: { // dense: weights (units, inputs), biases (units), activation
            Dense d;
            d.units = static_cast<int>(u32());
            d.inputs = static_cast<int>(u32());
            d.w = floats(static_cast<size_t>(d.units) * d.inputs);
            d.b = floats(u32());
            u32();
            layers.push_back(std::move(d));
            break;
        }
        case 6: // flatten
            break;
        case 8: // activation id
            u32();
            break;
        case 11: { // embedding table (rows, columns)
            const size_t rows = u32();
            floats(rows * u32());
            break;
        }
        case 12: // batch normalisation: scales, offsets
            floats(u32());
            floats(u32());
            break;
        default:
            return {};
        }
    }
    return ok ? layers : std::vector<Dense>{};
}

// Magnitudes of a mel frame: positive, some large, most small.
std::vector<float> ModelInput(size_t n) {
    std::mt19937 gen(11);
    std::exponential_distribution<float> magnitude(4.0f);
    std::vector<float> v(n);
    for (float& x : v) x = magnitude(gen);
    return v;
}

// `count` networks predicted in turn, one per iteration.
void BM_NnMaskPrediction(benchmark::State& state, int count) {
    std::vector<std::unique_ptr<nn::Model>> models;
    for (int k = 0; k < count; ++k) {
        models.push_back(nn::Model::create(ModelPath(k)));
        if (!models.back()) {
            state.SkipWithError("model not loaded");
            return;
        }
    }
    nn::Dispatcher pool(1);
    std::vector<nn::PredictScratch> scratch(static_cast<size_t>(count));
    nn::Tensor in(1024), out;
    const std::vector<float> x = ModelInput(1024);
    std::memcpy(in.data(), x.data(), x.size() * sizeof(float));
    size_t next = 0;
    for (auto _ : state) {
        models[next]->predict(in, out, pool, scratch[next]);
        next = (next + 1) % models.size();
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK_CAPTURE(BM_NnMaskPrediction, one, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_NnMaskPrediction, four, kStems)->Unit(benchmark::kMicrosecond);

// The dense layers' products of `count` networks in turn, each layer's
// output the next one's input; the other layers and the activations are left
// out (they cost little beside).
void BM_OpenBlasDenseLayers(benchmark::State& state, int count) {
    openblas_set_num_threads(1);
    std::vector<std::vector<Dense>> nets;
    size_t widest = 0;
    for (int k = 0; k < count; ++k) {
        nets.push_back(ReadDenseLayers(ModelPath(k)));
        if (nets.back().empty()) {
            state.SkipWithError("no dense layers read");
            return;
        }
        for (const Dense& d : nets.back())
            widest = std::max({widest, static_cast<size_t>(d.units), static_cast<size_t>(d.inputs)});
    }
    std::vector<float> a = ModelInput(widest), b(widest);
    size_t next = 0;
    for (auto _ : state) {
        const std::vector<Dense>& net = nets[next];
        next = (next + 1) % nets.size();
        float* x = a.data();
        float* y = b.data();
        for (const Dense& d : net) {
            std::memcpy(y, d.b.data(), d.b.size() * sizeof(float));
            cblas_sgemv(CblasRowMajor, CblasNoTrans, d.units, d.inputs, 1.0f, d.w.data(), d.inputs,
                        x, 1, 1.0f, y, 1);
            std::swap(x, y);
        }
        benchmark::DoNotOptimize(x);
    }
}
BENCHMARK_CAPTURE(BM_OpenBlasDenseLayers, one, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_OpenBlasDenseLayers, four, kStems)->Unit(benchmark::kMicrosecond);

// Takes --models=DIR out of the arguments.
void TakeOwnArguments(int& argc, char** argv) {
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--models=", 9) == 0)
            gModelsDir = argv[i] + 9;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
}

} // namespace

int main(int argc, char** argv) {
    TakeOwnArguments(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchsupport::TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const char* count : {"one", "four"}) {
        const std::string suffix = std::string("/") + count;
        const double ours = reporter.Ns("BM_NnMaskPrediction" + suffix) / 1e3;
        const double blas = reporter.Ns("BM_OpenBlasDenseLayers" + suffix) / 1e3;
        if (ours > 0 && blas > 0)
            std::printf("mask prediction / OpenBLAS sgemv of its dense layers (one thread, %s "
                        "network%s in turn, %s): %.2f (%.1f us / %.1f us)\n",
                        count, suffix == "/one" ? "" : "s", gModelsDir, ours / blas, ours, blas);
    }
    return 0;
}
