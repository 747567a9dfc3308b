// The model file parser on arbitrary bytes, through the buffer and the
// stream entry points (which must agree), then predictions of a loaded model
// on zero inputs of the sizes its first layer record names.
#include "fuzz/FuzzSupport.h"
#include "nn/nn_dispatcher.h"
#include "nn/nn_model.h"
#include "nn/nn_predict_scratch.h"
#include "nn/nn_tensor.h"

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Largest zero input tried, in elements.
constexpr uint64_t kMaxInput = 1 << 16;

uint32_t WordAt(const uint8_t* data, size_t size, size_t index) {
    uint32_t v = 0;
    if ((index + 1) * 4 <= size) std::memcpy(&v, data + index * 4, 4);
    return v;
}

// Input shapes from the first layer record: its first four words after the
// layer count and ID are the sizes of its first tensor (a dense layer's
// units and inputs, a convolution's filters, kernel and channels, ...).
std::vector<std::vector<uint64_t>> CandidateShapes(const uint8_t* data, size_t size) {
    uint64_t d[4];
    for (int i = 0; i < 4; ++i) d[i] = WordAt(data, size, 2 + static_cast<size_t>(i));
    std::vector<std::vector<uint64_t>> shapes;
    const auto add = [&](std::vector<uint64_t> shape) {
        uint64_t n = 1;
        for (uint64_t x : shape) {
            if (x == 0 || x > kMaxInput) return;
            n *= x;
            if (n > kMaxInput) return;
        }
        shapes.push_back(std::move(shape));
    };
    for (int i = 0; i < 4; ++i) add({d[i]});
    for (int i = 0; i < 3; ++i) add({d[i], d[i + 1]});
    add({d[0], d[1], d[2]});
    add({d[1], d[2], d[3]});
    return shapes;
}

void Shape(nn::Tensor& t, const std::vector<uint64_t>& d) {
    if (d.size() == 1) t.resize(d[0]);
    if (d.size() == 2) t.resize(d[0], d[1]);
    if (d.size() == 3) t.resize(d[0], d[1], d[2]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::QuietCerr quiet;
    std::unique_ptr<nn::Model> model = nn::Model::create(reinterpret_cast<const char*>(data), size);
    std::istringstream stream(std::string(reinterpret_cast<const char*>(data), size));
    std::unique_ptr<nn::Model> streamed = nn::Model::create(stream);
    if (!model != !streamed) std::abort(); // the two entry points disagree
    if (!model) return 0;

    static nn::Dispatcher pool(1);
    nn::PredictScratch scratch;
    nn::Tensor in, out;
    for (const std::vector<uint64_t>& shape : CandidateShapes(data, size)) {
        Shape(in, shape);
        in.fill(0.0f);
        model->predict(in, out, pool, scratch);
        // Once more on the same scratch: the reuse path.
        model->predict(in, out, pool, scratch);
    }
    return 0;
}
