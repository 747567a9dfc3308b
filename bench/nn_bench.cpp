// The shipped mask networks (plugin/resources, or the model files of another
// resources folder with --models=DIR) on one thread, ours beside OpenBLAS
// doing the same work with the same weights: the dense layers alone (ours:
// the engine's dense layers without activation; OpenBLAS: sgemv), and the
// whole prediction (ours: the model as the plug-in runs it; OpenBLAS: sgemv
// for the dense layers and plain loops of the same arithmetic for the batch
// normalisations, activations and embedding lookups). Each is run on one
// network over and over (its weights stay in the shared cache) and on the
// four networks in turn, as the plug-in runs them every frame. Prints the
// time ratios ours / OpenBLAS at the end, one a line.
#include "bench/BenchArgs.h"
#include "bench/BenchTimes.h"
#include "nn/nn_dense_layer.h"
#include "nn/nn_dispatcher.h"
#include "nn/nn_model.h"
#include "nn/nn_predict_scratch.h"
#include "nn/nn_tensor.h"

#include <benchmark/benchmark.h>
#include <cblas.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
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
    uint32_t activation = 1; // the activation record's ID, 1 linear
};

// One layer of a model file as the yardstick runs it.
struct Step {
    enum Kind { kBatchNorm, kActivation, kEmbedding, kFlatten, kDense } kind;
    uint32_t activation = 1; // kActivation
    std::vector<float> a, b; // kBatchNorm: scales, offsets; kEmbedding: the table in a
    uint32_t columns = 0;    // kEmbedding
    Dense dense;             // kDense
};

// The layers of a model file, in order; empty when the file holds a layer
// this reader does not know (it reads the layers the training writes: batch
// normalisation, activation, embedding, flatten, dense).
std::vector<Step> ReadNetwork(const std::string& path) {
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
    std::vector<Step> steps;
    const uint32_t count = u32();
    for (uint32_t l = 0; l < count && ok; ++l) {
        Step step{};
        switch (u32()) {
        case 1: // dense: weights (units, inputs), biases (units), activation
            step.kind = Step::kDense;
            step.dense.units = static_cast<int>(u32());
            step.dense.inputs = static_cast<int>(u32());
            step.dense.w = floats(static_cast<size_t>(step.dense.units) * step.dense.inputs);
            step.dense.b = floats(u32());
            step.dense.activation = u32();
            // The products write units values and the biases are copied
            // over them whole: a record whose counts disagree is not run.
            if (step.dense.units <= 0 || step.dense.inputs <= 0 ||
                step.dense.b.size() != static_cast<size_t>(step.dense.units))
                return {};
            break;
        case 6:
            step.kind = Step::kFlatten;
            break;
        case 8:
            step.kind = Step::kActivation;
            step.activation = u32();
            break;
        case 11: { // embedding table (rows, columns)
            step.kind = Step::kEmbedding;
            const size_t rows = u32();
            step.columns = u32();
            step.a = floats(rows * step.columns);
            break;
        }
        case 12: // batch normalisation: scales, offsets
            step.kind = Step::kBatchNorm;
            step.a = floats(u32());
            step.b = floats(u32());
            break;
        default:
            return {};
        }
        steps.push_back(std::move(step));
    }
    return ok ? steps : std::vector<Step>{};
}

// The dense layers of a model file, in order; empty as ReadNetwork.
std::vector<Dense> ReadDenseLayers(const std::string& path) {
    std::vector<Dense> layers;
    for (Step& step : ReadNetwork(path))
        if (step.kind == Step::kDense) layers.push_back(std::move(step.dense));
    return layers;
}

// Our dense layer with d's weights and biases and no activation, made from
// the layer record the model files hold.
std::unique_ptr<nn::Layer> OurDense(const Dense& d) {
    std::string record;
    const auto u32 = [&](uint32_t v) { record.append(reinterpret_cast<const char*>(&v), 4); };
    const auto floats = [&](const std::vector<float>& v) {
        record.append(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(float));
    };
    u32(static_cast<uint32_t>(d.units));
    u32(static_cast<uint32_t>(d.inputs));
    floats(d.w);
    u32(static_cast<uint32_t>(d.b.size()));
    floats(d.b);
    u32(1); // linear
    std::istringstream stream(record);
    return nn::DenseLayer::create(stream);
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
    // A refused input would time an early return.
    for (int k = 0; k < count; ++k)
        if (!models[static_cast<size_t>(k)]->predict(in, out, pool,
                                                     scratch[static_cast<size_t>(k)])) {
            state.SkipWithError("prediction failed");
            return;
        }
    size_t next = 0;
    for (auto _ : state) {
        models[next]->predict(in, out, pool, scratch[next]);
        next = (next + 1) % models.size();
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK_CAPTURE(BM_NnMaskPrediction, one, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_NnMaskPrediction, four, kStems)->Unit(benchmark::kMicrosecond);

// Our dense layers alone (the networks' weights and biases, no activation) of
// `count` networks in turn, each layer's output the next one's input.
void BM_NnDenseLayers(benchmark::State& state, int count) {
    struct Net {
        std::vector<std::unique_ptr<nn::Layer>> layers;
        std::vector<nn::Tensor> tensors; // layer i reads i, writes i + 1
        std::vector<std::unique_ptr<nn::LayerData>> data;
    };
    nn::Dispatcher pool(1);
    std::vector<Net> nets(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) {
        Net& net = nets[static_cast<size_t>(k)];
        for (const Dense& d : ReadDenseLayers(ModelPath(k))) net.layers.push_back(OurDense(d));
        if (net.layers.empty() ||
            std::find(net.layers.begin(), net.layers.end(), nullptr) != net.layers.end()) {
            state.SkipWithError("no dense layers read");
            return;
        }
        net.tensors.resize(net.layers.size() + 1);
        const std::vector<float> x = ModelInput(1024);
        net.tensors[0] = nn::Tensor(x.size());
        std::memcpy(net.tensors[0].data(), x.data(), x.size() * sizeof(float));
        for (size_t i = 0; i < net.layers.size(); ++i) {
            net.data.push_back(
                std::make_unique<nn::LayerData>(net.tensors[i], net.tensors[i + 1], pool));
            if (!net.layers[i]->apply(*net.data[i])) { // sizes the outputs
                state.SkipWithError("dense layer refused its input");
                return;
            }
        }
    }
    size_t next = 0;
    for (auto _ : state) {
        Net& net = nets[next];
        next = (next + 1) % nets.size();
        for (size_t i = 0; i < net.layers.size(); ++i) net.layers[i]->apply(*net.data[i]);
        benchmark::DoNotOptimize(net.tensors.back().data());
    }
}
BENCHMARK_CAPTURE(BM_NnDenseLayers, one, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_NnDenseLayers, four, kStems)->Unit(benchmark::kMicrosecond);

// The dense layers' products of `count` networks in turn, each layer's
// output the next one's input, every prediction from the same input as ours;
// the other layers and the activations are left out.
void BM_OpenBlasDenseLayers(benchmark::State& state, int count) {
    openblas_set_num_threads(1);
    std::vector<std::vector<Dense>> nets;
    const std::vector<float> input = ModelInput(1024);
    size_t widest = input.size();
    for (int k = 0; k < count; ++k) {
        nets.push_back(ReadDenseLayers(ModelPath(k)));
        if (nets.back().empty() || static_cast<size_t>(nets.back()[0].inputs) != input.size()) {
            state.SkipWithError("no dense layers read, or the first made for another input");
            return;
        }
        for (const Dense& d : nets.back())
            widest =
                std::max({widest, static_cast<size_t>(d.units), static_cast<size_t>(d.inputs)});
    }
    std::vector<float> a(widest), b(widest);
    size_t next = 0;
    for (auto _ : state) {
        const std::vector<Dense>& net = nets[next];
        next = (next + 1) % nets.size();
        // The layers write into both buffers, so the input is set again each
        // time, as ours reads its fixed input tensor: fed back, the outputs
        // grow to NaN within a hundred passes.
        std::copy(input.begin(), input.end(), a.begin());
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

// The activations the networks use, as plain loops of the engine's formulas;
// false for an ID the yardstick lacks.
bool Activate(uint32_t id, float* x, size_t n) {
    switch (id) {
    case 1: // linear
        return true;
    case 2: // relu
        for (size_t i = 0; i < n; ++i) x[i] = x[i] > 0.0f ? x[i] : 0.0f;
        return true;
    case 5: // softsign
        for (size_t i = 0; i < n; ++i) x[i] = x[i] / (std::fabs(x[i]) + 1.0f);
        return true;
    case 6: // sigmoid
        for (size_t i = 0; i < n; ++i) {
            const float e = std::exp(-std::fabs(x[i]));
            x[i] = x[i] < 0.0f ? e / (e + 1.0f) : 1.0f / (e + 1.0f);
        }
        return true;
    default:
        return false;
    }
}

// The room, in floats, each of RunYardstick's two buffers needs for net on n
// inputs: the widest value count any layer reads or writes. 0 when the
// layers' sizes disagree with the values reaching them (a batch
// normalisation without a scale and an offset for each, a dense layer made
// for another count, an embedding without a whole row), so that a network
// read from another set of models cannot run past a buffer.
size_t YardstickWidth(const std::vector<Step>& net, size_t n) {
    size_t widest = n;
    for (const Step& step : net) {
        switch (step.kind) {
        case Step::kBatchNorm:
            if (step.a.size() != n || step.b.size() != n) return 0;
            break;
        case Step::kActivation:
        case Step::kFlatten:
            break;
        case Step::kEmbedding:
            // The table holds at least one row, which bounds columns by the
            // file's size, so that n * columns cannot overflow.
            if (step.columns == 0 || step.a.size() < step.columns) return 0;
            n *= step.columns;
            break;
        case Step::kDense:
            if (static_cast<size_t>(step.dense.inputs) != n) return 0;
            n = static_cast<size_t>(step.dense.units);
            break;
        }
        widest = std::max(widest, n);
    }
    return widest;
}

// One network on the yardstick: OpenBLAS sgemv for the dense layers, plain
// loops of the same arithmetic for the other layers. x holds the n input
// values; x and y hold YardstickWidth(net, n) floats (not 0). Returns the output's
// length in *n and the buffer that holds it; null when an activation is
// unknown or an embedding index falls outside its table (the engine's rule).
float* RunYardstick(const std::vector<Step>& net, float* x, float* y, size_t* n) {
    for (const Step& step : net) {
        switch (step.kind) {
        case Step::kBatchNorm:
            for (size_t i = 0; i < *n; ++i) x[i] = x[i] * step.a[i] + step.b[i];
            break;
        case Step::kActivation:
            if (!Activate(step.activation, x, *n)) return nullptr;
            break;
        case Step::kEmbedding:
            for (size_t i = 0; i < *n; ++i) {
                const float offset = x[i] * float(step.columns);
                if (!(offset > -1.0f && offset < 2147483648.0f)) return nullptr;
                const size_t first = size_t(int32_t(offset));
                if (first + step.columns > step.a.size()) return nullptr;
                std::copy(step.a.data() + first, step.a.data() + first + step.columns,
                          y + i * step.columns);
            }
            *n *= step.columns;
            std::swap(x, y);
            break;
        case Step::kFlatten:
            break;
        case Step::kDense: {
            const Dense& d = step.dense;
            std::memcpy(y, d.b.data(), d.b.size() * sizeof(float));
            cblas_sgemv(CblasRowMajor, CblasNoTrans, d.units, d.inputs, 1.0f, d.w.data(), d.inputs,
                        x, 1, 1.0f, y, 1);
            if (!Activate(d.activation, y, static_cast<size_t>(d.units))) return nullptr;
            *n = static_cast<size_t>(d.units);
            std::swap(x, y);
            break;
        }
        }
    }
    return x;
}

// The whole prediction of `count` networks in turn on the yardstick: the same
// layers, the dense ones through OpenBLAS.
void BM_OpenBlasWholeNetwork(benchmark::State& state, int count) {
    openblas_set_num_threads(1);
    std::vector<std::vector<Step>> nets;
    const std::vector<float> input = ModelInput(1024);
    size_t widest = 0;
    for (int k = 0; k < count; ++k) {
        nets.push_back(ReadNetwork(ModelPath(k)));
        if (nets.back().empty()) {
            state.SkipWithError("model not read");
            return;
        }
        const size_t width = YardstickWidth(nets.back(), input.size());
        if (width == 0) {
            state.SkipWithError("the layers' sizes disagree with the values reaching them");
            return;
        }
        widest = std::max(widest, width);
    }
    std::vector<float> a(widest), b(widest);
    for (const std::vector<Step>& net : nets) {
        std::copy(input.begin(), input.end(), a.begin());
        size_t n = input.size();
        if (!RunYardstick(net, a.data(), b.data(), &n)) {
            state.SkipWithError("a layer the yardstick cannot run, or an index out of its table");
            return;
        }
    }
    size_t next = 0;
    for (auto _ : state) {
        const std::vector<Step>& net = nets[next];
        next = (next + 1) % nets.size();
        // The input is set again each time, as the engine copies it in.
        std::copy(input.begin(), input.end(), a.begin());
        size_t n = input.size();
        benchmark::DoNotOptimize(RunYardstick(net, a.data(), b.data(), &n));
    }
}
BENCHMARK_CAPTURE(BM_OpenBlasWholeNetwork, one, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_OpenBlasWholeNetwork, four, kStems)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // --seconds is taken too and has no use here.
    benchsupport::TakeSecondsAndModels(argc, argv, &gModelsDir, 1.0);
    benchsupport::Initialize(argc, argv, 0.5);
    benchsupport::TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("networks of %s, one thread:\n", gModelsDir);
    benchsupport::PrintRatios(
        reporter,
        {
            {"dense layers, one network, ours / OpenBLAS sgemv", "BM_NnDenseLayers/one",
             "BM_OpenBlasDenseLayers/one"},
            {"dense layers, four networks in turn, ours / OpenBLAS sgemv", "BM_NnDenseLayers/four",
             "BM_OpenBlasDenseLayers/four"},
            {"whole prediction, one network, ours / OpenBLAS dense with the same other layers",
             "BM_NnMaskPrediction/one", "BM_OpenBlasWholeNetwork/one"},
            {"whole prediction, four networks in turn, ours / OpenBLAS dense with the same "
             "other layers",
             "BM_NnMaskPrediction/four", "BM_OpenBlasWholeNetwork/four"},
        });
    return 0;
}
