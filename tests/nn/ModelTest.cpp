/*
 * Tests loading and running a neural network model from bytes or from a file. Broken input must
 * give the loader's chain of reports and no model, and the load failure kind must tell a missing
 * file from a bad parse and from memory running out. Predictions in every form must agree bit for
 * bit. They must refuse bad input, oversized output and a stopped pool while leaving the output
 * untouched, and they must allocate nothing once a scratch has been sized. ModelBytes builds the
 * records, reportsOf returns the reports made inside a call, and AllocFailure fails the heap after
 * a set count.
 */
#include "nn/nn_model.h"

#include "nn/nn_dispatcher.h"
#include "nn/nn_parser.h"
#include "tests/nn/NnTestSupport.h"
#include "tests/support/AllocCounter.h"
#include "tests/support/AllocFailure.h"

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using nntest::Messages;
using nntest::ModelBytes;
using nntest::reportsOf;
using nntest::sameBits;
using nntest::tensorOf;
using nntest::valuesOf;

// A file in the temporary folder, removed with the object.
class TempFile {
public:
    // The process id and a running counter make each name unique, so test processes running at
    // once and several files in one test do not collide.
    explicit TempFile(const std::string& bytes) {
        path_ = testing::TempDir() + "nn_model_test_" + std::to_string(getpid()) + "_" +
                std::to_string(counter_++) + ".model";
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete before anything opens it.
        std::ofstream(path_, std::ios::binary) << bytes;
    }
    // The result of the removal is not checked.
    ~TempFile() { std::remove(path_.c_str()); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& path() const { return path_; }

private:
    static int counter_;
    std::string path_;
};
int TempFile::counter_ = 0;

// This is the in-memory entry point; the path form of create must give the same model and the same
// chain.
std::unique_ptr<nn::Model> fromBytes(const std::string& bytes) {
    return nn::Model::create(bytes.data(), bytes.size());
}

// The same cases feed both the buffer and the file tests, so each must fail the same way in either
// form.
struct BrokenCase {
    const char* name;
    std::string bytes;
    Messages messages; // the loader's chain, before the entry point's own line
};

// Each case breaks the stream at a different reader: the layer count, a layer id, a layer's own
// fields, or a tensor's dims or data. In "Parse failed: a - b", a is the number of bytes left and
// b the number wanted. For example, an empty buffer gives 0 - 4 for the count, two bytes of an id
// give 2 - 4, and a 2 x 2 tensor with two floats gives 8 - 16.
std::vector<BrokenCase> brokenCases() {
    return {
        {"empty file", "", {"Parse failed: 0 - 4", "Layers count parse failed"}},
        {"zero layer count", ModelBytes().u32(0).str(), {"Invalid layers count: 0"}},
        {"layer id 5",
         ModelBytes().u32(1).u32(5).str(),
         {"Unknown layer ID: 5", "Layer parse failed"}},
        {"layer id 13",
         ModelBytes().u32(1).u32(13).str(),
         {"Unknown layer ID: 13", "Layer parse failed"}},
        {"layer id 0",
         ModelBytes().u32(1).u32(0).str(),
         {"Unknown layer ID: 0", "Layer parse failed"}},
        {"fewer layers than counted",
         ModelBytes().u32(2).u32(6).str(),
         {"Parse failed: 0 - 4", "Layer ID parse failed", "Layer parse failed"}},
        {"layer id cut short",
         ModelBytes().u32(1).raw(std::string("\6\0", 2)).str(),
         {"Parse failed: 2 - 4", "Layer ID parse failed", "Layer parse failed"}},
        {"elu without alpha",
         ModelBytes().u32(1).u32(7).str(),
         {"Parse failed: 0 - 4", "Alpha parse failed", "Layer parse failed"}},
        {"unknown activation",
         ModelBytes().u32(2).u32(6).u32(8).u32(10).str(),
         {"Unknown activation layer ID: 10", "Layer parse failed"}},
        {"weights dims cut short",
         ModelBytes().u32(1).u32(12).str(),
         {"Parse failed: 0 - 4", "Stride parse failed", "Weights tensor parse failed",
          "Layer parse failed"}},
        {"weights data cut short",
         ModelBytes().u32(1).u32(11).u32(2).u32(2).f32(1).f32(2).str(),
         {"Parse failed: 8 - 16", "Data parse failed", "Weights tensor parse failed",
          "Layer parse failed"}},
        {"dense weights cut short",
         ModelBytes().u32(1).u32(1).u32(4).str(),
         {"Parse failed: 0 - 4", "Stride parse failed", "Weights tensor parse failed",
          "Layer parse failed"}},
        {"pool size zero",
         ModelBytes().u32(1).u32(9).u32(0).u32(2).str(),
         {"Invalid pool size: 0 x 2", "Layer parse failed"}},
    };
}

TEST(ModelTest, BrokenBuffersGiveTheLoadersChain) {
    for (const BrokenCase& c : brokenCases()) {
        std::unique_ptr<nn::Model> model;
        Messages expected = c.messages;
        // The buffer form ends the chain with "Parse failed: " and nothing after it.
        expected.push_back("Parse failed: ");
        EXPECT_EQ(reportsOf([&] { model = fromBytes(c.bytes); }), expected) << c.name;
        EXPECT_FALSE(model) << c.name;
    }
}

TEST(ModelTest, BrokenFilesGiveTheLoadersChainAndThePath) {
    for (const BrokenCase& c : brokenCases()) {
        TempFile file(c.bytes);
        std::unique_ptr<nn::Model> model;
        Messages expected = c.messages;
        // The file form puts the path in its last line instead.
        expected.push_back("File parse failed: " + file.path());
        EXPECT_EQ(reportsOf([&] { model = nn::Model::create(file.path()); }), expected) << c.name;
        EXPECT_FALSE(model) << c.name;
    }
}

TEST(ModelTest, MissingPathIsReported) {
    // A folder that does not exist makes the open fail before any parse, so only one line is
    // reported.
    const std::string path = testing::TempDir() + "no_such_dir/none.model";
    std::unique_ptr<nn::Model> model;
    EXPECT_EQ(reportsOf([&] { model = nn::Model::create(path); }),
              Messages{"File open failed: " + path});
    EXPECT_FALSE(model);
}

// The loader tells its caller why there is no model: a file that does not
// open, one that does not parse, or memory running out while the layers are
// built (found by failing the heap after 0, 1, 2 ... allocations, with the
// reports muted so that their own text cannot throw).
TEST(ModelTest, ALoadWithoutModelTellsWhy) {
    using Failure = nn::Model::LoadFailure;
    const std::string missing = testing::TempDir() + "no_such_dir/none.model";
    // The parser refuses layer id 5, so this file opens but does not parse.
    TempFile broken(ModelBytes().u32(1).u32(5).str());
    // A one-layer batch norm over four values, which loads.
    TempFile good(
        ModelBytes().u32(1).u32(12).tensor({4}, {1, 2, 3, 4}).tensor({4}, {0, 0, 0, 0}).str());
    const struct {
        const std::string& path;
        Failure failure;
    } cases[] = {
        {missing, Failure::open}, {broken.path(), Failure::parse}, {good.path(), Failure::none}};
    for (const auto& c : cases) {
        // Starting from a kind that no case expects shows that create writes the kind on every
        // path, success included.
        Failure failure = Failure::outOfMemory;
        std::unique_ptr<nn::Model> model;
        reportsOf([&] { model = nn::Model::create(c.path, &failure); });
        EXPECT_EQ(c.failure == Failure::none, model != nullptr) << c.path;
        EXPECT_EQ(c.failure, failure) << c.path;
    }

    const nn::QuietReports quiet;
    int outOfMemory = 0;
    // Allowing 0, 1, 2 ... allocations moves the failure through the load until one allowance is
    // enough; 1000 only bounds the loop.
    for (int64_t allowed = 0; allowed < 1000; ++allowed) {
        Failure failure = Failure::none;
        std::unique_ptr<nn::Model> model;
        bool threw = false;
        {
            testsupport::AllocFailure heap(allowed);
            try {
                model = nn::Model::create(good.path(), &failure);
            } catch (const std::bad_alloc&) {
                threw = true; // before or after the parse: opening the file
            }
        }
        // A model means the allowance was enough, and every larger one would be as well.
        if (model) break;
        // The allocation that failed lay outside the part of the load that sets the kind, so no
        // kind is checked for this allowance.
        if (threw) continue;
        EXPECT_EQ(Failure::outOfMemory, failure) << allowed;
        ++outOfMemory;
    }
    // At least one allowance must have failed inside the layer building, or the out-of-memory path
    // went untested.
    EXPECT_GT(outOfMemory, 0);
}

// The first prediction with scratch sizes the chain's storage: memory running
// out there is told apart from a chain that refuses its input.
TEST(ModelTest, AScratchPredictionTellsWhenMemoryRanOut) {
    // batch norm (4) -> relu
    std::unique_ptr<nn::Model> model = fromBytes(ModelBytes()
                                                     .u32(2)
                                                     .u32(12)
                                                     .tensor({4}, {1, 2, 3, 4})
                                                     .tensor({4}, {0, 0, 0, 0})
                                                     .u32(8)
                                                     .u32(2)
                                                     .str());
    ASSERT_TRUE(model);
    nn::Dispatcher pool(1);
    // Three values where the batch norm holds four: the chain refuses the input, and that is not
    // memory running out.
    const nn::Tensor wrongShape = tensorOf({3}, {1, 2, 3});
    const nn::Tensor in = tensorOf({4}, {1, -2, 3, -4});
    nn::Tensor out;
    {
        nn::PredictScratch scratch;
        // It is preset to true so the test sees predict clear it.
        bool outOfMemory = true;
        reportsOf(
            [&] { EXPECT_FALSE(model->predict(wrongShape, out, pool, scratch, &outOfMemory)); });
        EXPECT_FALSE(outOfMemory);
    }
    const nn::QuietReports quiet;
    int outOfMemory = 0;
    for (int64_t allowed = 0; allowed < 1000; ++allowed) {
        // A new scratch each round, because only a scratch's first prediction sizes its storage.
        nn::PredictScratch scratch;
        bool ranOut = false;
        bool ok = false;
        bool threw = false;
        {
            testsupport::AllocFailure heap(allowed);
            try {
                ok = model->predict(in, out, pool, scratch, &ranOut);
            } catch (const std::bad_alloc&) {
                threw = true; // copying the input into the scratch
            }
        }
        if (ok) {
            EXPECT_FALSE(ranOut);
            break;
        }
        if (threw) continue;
        // Every failure that did not throw must be reported as memory running out.
        EXPECT_TRUE(ranOut) << allowed;
        outOfMemory += ranOut ? 1 : 0;
    }
    EXPECT_GT(outOfMemory, 0);
}

// batch norm (4) -> relu -> flatten -> ELU alpha 0.5
ModelBytes smallModel() {
    // Four layers: a batch norm with factors 2, -1, 0.5, 3 and offsets 0.25, 1, -2, 0, then relu,
    // then flatten, then ELU with alpha 0.5 stored as a float.
    return ModelBytes()
        .u32(4)
        .u32(12)
        .tensor({4}, {2, -1, 0.5f, 3})
        .tensor({4}, {0.25f, 1, -2, 0})
        .u32(8)
        .u32(2)
        .u32(6)
        .u32(7)
        .f32(0.5f);
}

TEST(ModelTest, BufferAndFileLoadTheSameModelAndTrailingBytesAreIgnored) {
    // Bytes after the last layer are left unread, so both loads must succeed with no report.
    const std::string bytes = smallModel().raw("trailing garbage").str();
    TempFile file(bytes);
    std::unique_ptr<nn::Model> fromFile, fromMemory;
    EXPECT_TRUE(reportsOf([&] {
                    fromFile = nn::Model::create(file.path());
                    fromMemory = fromBytes(bytes);
                }).empty());
    ASSERT_TRUE(fromFile);
    ASSERT_TRUE(fromMemory);
    EXPECT_EQ(fromFile->layersCount(), 4u);
    EXPECT_EQ(fromMemory->layersCount(), 4u);
    nn::Dispatcher pool(2);
    nn::Tensor a, b;
    ASSERT_TRUE(fromFile->predict(tensorOf({4}, {1, 1, 1, 1}), a, pool));
    ASSERT_TRUE(fromMemory->predict(tensorOf({4}, {1, 1, 1, 1}), b, pool));
    // 1*2+0.25, relu(1*-1+1), relu(0.5-2), 3
    EXPECT_EQ(valuesOf(a), (std::vector<float>{2.25f, 0, 0, 3}));
    // The ELU leaves the relu's non-negative results unchanged, so these are the final values, and
    // the buffer model must match them exactly.
    EXPECT_EQ(valuesOf(b), valuesOf(a));
}

TEST(ModelTest, FlattenModelPredictsItsInputFlat) {
    std::unique_ptr<nn::Model> model = fromBytes(ModelBytes().u32(1).u32(6).str());
    ASSERT_TRUE(model);
    nn::Tensor out;
    // Flatten turns the 2 x 3 input into six values in the same order.
    ASSERT_TRUE(model->predict(tensorOf({2, 3}, {1, 2, 3, 4, 5, 6}), out));
    EXPECT_EQ(out.dims(), nn::Tensor::Dims{6});
    EXPECT_EQ(valuesOf(out), (std::vector<float>{1, 2, 3, 4, 5, 6}));
}

TEST(ModelTest, ALayerRejectingItsInputFailsThePrediction) {
    // flatten, then max pooling, which needs three dimensions
    std::unique_ptr<nn::Model> model =
        fromBytes(ModelBytes().u32(2).u32(6).u32(9).u32(1).u32(1).str());
    ASSERT_TRUE(model);
    nn::Tensor out;
    bool ok = true;
    // Flatten leaves one dimension, [6], so the pooling layer rejects it and the chain adds its
    // own line.
    EXPECT_EQ(
        reportsOf([&] {
            ok = model->predict(tensorOf({2, 3}, {}), out);
        }),
        (Messages{"Input tensor dims count must be 3 (input dims: [6])", "Layer apply failed"}));
    EXPECT_FALSE(ok);
}

// An embedding of 550000 columns on 1024 inputs would need 2.2 GB: the
// prediction is refused with a report before the output is allocated.
TEST(ModelTest, AnOutputBeyondTheBoundIsRefusedBeforeItIsAllocated) {
    ModelBytes bytes;
    // One embedding layer of one row with 550000 columns, each weight 0.5.
    bytes.u32(1).u32(11).u32(1).u32(550000);
    for (int i = 0; i < 550000; ++i) bytes.f32(0.5f);
    std::unique_ptr<nn::Model> model = fromBytes(bytes.str());
    ASSERT_TRUE(model);
    nn::Tensor out = tensorOf({1}, {3});
    nn::Dispatcher pool(1);
    nn::PredictScratch scratch;
    bool ok = true;
    // 1024 inputs times 550000 columns is 563200000 elements, far past the 16777216 allowed.
    EXPECT_EQ(reportsOf([&] { ok = model->predict(tensorOf({1024}), out, pool, scratch); }),
              Messages{"Tensor too large: 563200000 elements, at most 16777216"});
    EXPECT_FALSE(ok);
    // The refused prediction leaves the output exactly as it was.
    EXPECT_EQ(valuesOf(out), std::vector<float>{3});
    // A small input fits.
    EXPECT_TRUE(model->predict(tensorOf({2}), out, pool, scratch));
    // Two inputs give 1100000 elements, within the bound, shaped as inputs by columns.
    EXPECT_EQ(out.dims(), (nn::Tensor::Dims{2, 550000}));
}

TEST(ModelTest, AnInputWithoutDimensionsRunsNoLayer) {
    std::unique_ptr<nn::Model> model = fromBytes(smallModel().str());
    ASSERT_TRUE(model);
    nn::Tensor out = tensorOf({3}, {7, 8, 9});
    nn::Dispatcher pool(1);
    nn::PredictScratch scratch;
    // Form 0 is the pooled call and form 1 the scratch call; both must refuse an empty tensor with
    // the same single report.
    for (int form = 0; form < 2; ++form) {
        bool ok = true;
        EXPECT_EQ(reportsOf([&] {
                      ok = form == 0 ? model->predict(nn::Tensor(), out, pool)
                                     : model->predict(nn::Tensor(), out, pool, scratch);
                  }),
                  Messages{"Input tensor is not valid"});
        EXPECT_FALSE(ok);
        EXPECT_EQ(valuesOf(out), (std::vector<float>{7, 8, 9}));
    }
}

TEST(ModelTest, AWorkerPoolThatCouldNotStartFailsThePrediction) {
    std::unique_ptr<nn::Model> model = fromBytes(ModelBytes().u32(1).u32(6).str());
    ASSERT_TRUE(model);
    // Thread starts are made to fail while this four-thread pool is built, so it is left not
    // running; its own reports are dropped.
    nn::Dispatcher::failThreadStartsForTesting(1);
    std::unique_ptr<nn::Dispatcher> pool;
    reportsOf([&] { pool.reset(new nn::Dispatcher(4)); });
    // Switched off again, so later pools start normally.
    nn::Dispatcher::failThreadStartsForTesting(0);
    nn::Tensor out;
    bool ok = true;
    EXPECT_EQ(reportsOf([&] {
                  ok = model->predict(tensorOf({2}, {1, 2}), out, *pool);
              }),
              Messages{"Worker pool is not running"});
    EXPECT_FALSE(ok);
    // The form that builds its own pool of the hardware thread count.
    if (std::thread::hardware_concurrency() > 1) {
        // A failed start inside the pool that this predict builds for itself gives two reports:
        // the start failure, then the refusal.
        nn::Dispatcher::failThreadStartsForTesting(1, 1);
        ok = true;
        const Messages messages = reportsOf([&] {
            ok = model->predict(tensorOf({2}, {1, 2}), out);
        });
        nn::Dispatcher::failThreadStartsForTesting(0);
        ASSERT_EQ(messages.size(), 2u);
        // rfind at position 0 checks only that the message starts with this text.
        EXPECT_EQ(messages[0].rfind("Worker thread start failed: ", 0), 0u) << messages[0];
        EXPECT_EQ(messages[1], "Worker pool is not running");
        EXPECT_FALSE(ok);
    }
}

// A dense record, units x inputs, with random weights and biases.
ModelBytes& dense(ModelBytes& bytes, uint32_t units, uint32_t inputs, uint32_t activation,
                  unsigned seed) {
    // A fixed seed gives the same weights on every run, so results can be compared bit for bit.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> v(-1, 1);
    std::vector<float> w(units * inputs), b(units);
    for (float& x : w) x = v(rng);
    for (float& x : b) x = v(rng);
    // A dense record is id 1, the units x inputs weight tensor, the bias tensor, then the
    // activation id.
    return bytes.u32(1).tensor({units, inputs}, w).tensor({units}, b).u32(activation);
}

// dense 16 -> 8 with relu, then a sigmoid activation layer
std::string denseModel() {
    ModelBytes bytes;
    bytes.u32(2);
    // The dense record uses seed 21, and an activation record follows it.
    return dense(bytes, 8, 16, 2, 21).u32(8).u32(6).str();
}

TEST(ModelTest, AllPredictFormsGiveTheSameFloats) {
    std::unique_ptr<nn::Model> model = fromBytes(denseModel());
    ASSERT_TRUE(model);
    std::vector<float> input(16);
    // The inputs run from -1 in steps of 1/7, so several are negative and the relu has work to do.
    for (size_t i = 0; i < 16; ++i) input[i] = float(i) / 7.0f - 1.0f;
    nn::Tensor plain, pooled, scratched;
    nn::Dispatcher pool; // the hardware thread count, as the plain form uses
    nn::PredictScratch scratch;
    ASSERT_TRUE(model->predict(tensorOf({16}, input), plain));
    ASSERT_TRUE(model->predict(tensorOf({16}, input), pooled, pool));
    const nn::Tensor in = tensorOf({16}, input);
    ASSERT_TRUE(model->predict(in, scratched, pool, scratch));
    ASSERT_EQ(plain.dims(), nn::Tensor::Dims{8});
    for (size_t i = 0; i < 8; ++i) {
        // sameBits compares exact bit patterns, so the pooled and scratch forms may not even round
        // differently.
        EXPECT_TRUE(sameBits(pooled[i], plain[i])) << i;
        EXPECT_TRUE(sameBits(scratched[i], plain[i])) << i;
    }
    // in and out may be one tensor
    nn::Tensor same = tensorOf({16}, input);
    // The result must equal the plain one even though the output overwrites its own input.
    ASSERT_TRUE(model->predict(same, same, pool, scratch));
    EXPECT_EQ(valuesOf(same), valuesOf(plain));
}

// A chain to run repeatedly, with the number of inputs it takes.
struct ChainCase {
    const char* name;
    std::string bytes;
    uint64_t inputs;
};

std::vector<ChainCase> chainCases() {
    ModelBytes twoDense, reluDense;
    // 24 units on 16 inputs, then 8 units on those 24, each with its own seed.
    dense(twoDense.u32(2), 24, 16, 2, 5);
    dense(twoDense, 8, 24, 6, 6);
    // A relu layer ahead of a dense layer of 8 units on 16 inputs.
    dense(reluDense.u32(2).u32(8).u32(2), 8, 16, 7, 7);
    return {
        {"dense, sigmoid", denseModel(), 16},
        {"dense, dense", twoDense.str(), 16},
        {"relu, dense", reluDense.str(), 16},
        {"flatten", ModelBytes().u32(1).u32(6).str(), 16},
        {"batch norm, relu, flatten, elu", smallModel().str(), 4},
    };
}

TEST(ModelTest, RepeatedPredictionsWithScratchAllocateNothing) {
    // After the first prediction of each scratch nothing allocates, whatever
    // the chain's length and pass-through layers, and also when several
    // scratches (one per model, as the mask predictor keeps them) write one
    // shared output tensor.
    for (const ChainCase& c : chainCases())
        for (unsigned threads : {1u, 4u}) {
            std::unique_ptr<nn::Model> model = fromBytes(c.bytes);
            ASSERT_TRUE(model) << c.name;
            nn::Dispatcher pool(threads);
            nn::PredictScratch scratches[3];
            // The input is 0.5 everywhere, and the expected output comes from a copy run through
            // the form with no scratch.
            nn::Tensor in(c.inputs), out, expected;
            in.fill(0.5f);
            ASSERT_TRUE(model->predict(nn::Tensor(in), expected, pool));
            // The first prediction of each scratch sizes it and may allocate; only the later ones
            // are counted.
            for (nn::PredictScratch& scratch : scratches)
                ASSERT_TRUE(model->predict(in, out, pool, scratch)) << c.name;
            // An equal thread count afterwards shows the pool kept its workers and started no new
            // ones.
            const int threadCount = testsupport::ThreadCount();
            testsupport::AllocCounter counter;
            for (int frame = 0; frame < 5; ++frame)
                for (nn::PredictScratch& scratch : scratches) {
                    // Switching the first input between 0 and 1 changes values without changing
                    // any shape.
                    in[0] = float(frame % 2);
                    ASSERT_TRUE(model->predict(in, out, pool, scratch)) << c.name;
                }
            EXPECT_EQ(counter.Count(), 0) << c.name << ", " << threads << " threads";
            EXPECT_EQ(testsupport::ThreadCount(), threadCount) << c.name;
            // Back on the first input, the output must match the no-scratch result bit for bit
            // after all the reuse.
            in[0] = 0.5f;
            ASSERT_TRUE(model->predict(in, out, pool, scratches[1]));
            ASSERT_EQ(out.dims(), expected.dims()) << c.name;
            for (size_t i = 0; i < out.size(); ++i)
                EXPECT_TRUE(sameBits(out[i], expected[i])) << c.name << " at " << i;
        }
}

TEST(ModelTest, AFailedScratchPredictionLeavesTheOutputAndTheScratchUsable) {
    // relu, then max pooling 1 x 1, which needs three dimensions
    std::unique_ptr<nn::Model> model =
        fromBytes(ModelBytes().u32(2).u32(8).u32(2).u32(9).u32(1).u32(1).str());
    ASSERT_TRUE(model);
    nn::Dispatcher pool(1);
    nn::PredictScratch scratch;
    // The output holds values of its own, which show whether a refused prediction leaves it alone.
    nn::Tensor out = tensorOf({2}, {7, 8});
    bool ok = true;
    EXPECT_EQ(
        reportsOf([&] {
            ok = model->predict(tensorOf({2, 3}), out, pool, scratch);
        }),
        (Messages{"Input tensor dims count must be 3 (input dims: [2, 3])", "Layer apply failed"}));
    EXPECT_FALSE(ok);
    EXPECT_EQ(out.dims(), nn::Tensor::Dims{2});
    EXPECT_EQ(valuesOf(out), (std::vector<float>{7, 8}));
    // The same scratch then serves a valid 1 x 1 x 2 input: relu turns -3 into 0, and pooling 1 x
    // 1 keeps the values.
    ASSERT_TRUE(model->predict(tensorOf({1, 1, 2}, {-3, 4}), out, pool, scratch));
    EXPECT_EQ(out.dims(), (nn::Tensor::Dims{1, 1, 2}));
    EXPECT_EQ(valuesOf(out), (std::vector<float>{0, 4}));
}

} // namespace
