/*
 * Runs FftProcessObj16 as a streaming engine on 2048-sample frames with a 512-sample hop, feeding
 * noise in host-sized blocks. It checks latency, independence from block size, exact silence, odd
 * channel layouts and memory behavior. MakeStereo builds the shared configuration, and Feed slices
 * each channel into blocks, calls Process, and concatenates the outputs and return values.
 * Allocation claims are measured with AllocCounter after warm-up blocks. The second namespace adds
 * a rate-halving multichannel stage and a hop-doubling ProcessObj, and tests Reserve against an
 * engine that grows as blocks arrive.
 */
#include "toolkit/FftProcessObj16.h"

#include "tests/support/AllocCounter.h"
#include "toolkit/DspUtilsAnalysis.h"
#include "toolkit/ProcessObj.h"
#include "toolkit/ProcessObjChannel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <random>
#include <vector>

namespace {

using Buffers = FftProcessObj16::Buffers;
using Signal = std::vector<double>;

constexpr int kN = 2048;
// Four overlapping frames per frame length: 2048 / 4 = 512.
constexpr int kHop = kN / 4;

// The sequence is fixed by the seed, so two engines given the same seed see identical input.
Signal Noise(int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    Signal s(static_cast<size_t>(n));
    for (double& v : s) v = u(rng);
    return s;
}

// Copies n samples starting at start; start + n must stay within s.
KIT_TypedBuf<double> Slice(const Signal& s, int start, int n) {
    KIT_TypedBuf<double> b;
    b.Set(s.data() + start, n);
    return b;
}

// The plug-in's engine: stereo, no side-chain, Hann analysis and synthesis.
std::unique_ptr<FftProcessObj16> MakeStereo(std::vector<ProcessObj*> objs = {}, int freqRes = 1) {
    // Channel objects, 2 main channels, 0 side-chain channels, frame size kN, the 4 that matches
    // kHop = kN / 4, 44100, and freqRes.
    auto engine = std::make_unique<FftProcessObj16>(objs, 2, 0, kN, 4, 44100, freqRes);
    engine->SetAnalysisWindow(-1, 1);
    engine->SetSynthesisWindow(-1, 1);
    engine->SetKeepSynthesisEnergy(-1, false);
    return engine;
}

// Each channel's output blocks joined in order, plus the return value of every Process call.
struct Output {
    std::vector<Signal> out; // per channel
    std::vector<bool> returned;
};

// Feeds the channels in blocks of blockSize (the last one shorter).
Output Feed(FftProcessObj16& engine, const std::vector<Signal>& in, int blockSize,
            int numOutputs = -1) {
    const int channels = static_cast<int>(in.size());
    // Every channel is taken to be as long as channel 0.
    const int total = static_cast<int>(in[0].size());
    // -1 means one output per input channel; a smaller count leaves the extra channels without an
    // output buffer.
    if (numOutputs < 0) numOutputs = channels;
    Output run;
    run.out.assign(numOutputs, Signal());
    Buffers inputs(channels), outputs(numOutputs);
    for (int start = 0; start < total; start += blockSize) {
        // The last block is shorter: 12288 samples in blocks of 100 end with a block of 88.
        const int n = std::min(blockSize, total - start);
        for (int c = 0; c < channels; ++c) inputs[c] = Slice(in[c], start, n);
        run.returned.push_back(engine.Process(inputs, {}, &outputs));
        for (int c = 0; c < numOutputs; ++c) {
            // Each output buffer must come back with as many samples as its block put in, whatever
            // Process returned.
            EXPECT_EQ(outputs[c].GetSize(), n);
            run.out[c].insert(run.out[c].end(), outputs[c].Get(), outputs[c].Get() + n);
        }
    }
    return run;
}

class EngineLatency : public ::testing::TestWithParam<int> {};

TEST_P(EngineLatency, IdentityChainDelaysTheInputWithinTheWindowRipple) {
    const int latency = GetParam();
    auto engine = MakeStereo();
    // The default latency is expected to be kN, so SetLatency is called only for other values.
    if (latency != kN) engine->SetLatency(latency);
    EXPECT_EQ(engine->GetLatency(512), latency);
    const std::vector<Signal> in = {Noise(kN * 10, 1), Noise(kN * 10, 2)};
    const Output run = Feed(*engine, in, 512);
    for (int c = 0; c < 2; ++c) {
        for (int t = 0; t < latency; ++t) ASSERT_EQ(run.out[c][t], 0.0) << t;
        // The first N - hop samples of real output lack a full overlap.
        for (size_t t = latency + kN - kHop; t < in[c].size(); ++t) {
            const double x = in[c][t - latency];
            // The relative tolerance of 2.4e-5 allows for the window ripple, and the 1e-12 floor
            // covers samples near zero.
            ASSERT_NEAR(run.out[c][t], x, 2.4e-5 * std::fabs(x) + 1e-12)
                << "channel " << c << " t " << t;
        }
    }
}

// 2560 is kN + kHop.
INSTANTIATE_TEST_SUITE_P(Delays, EngineLatency, ::testing::Values(kN, 2560));

TEST(FftProcessObj16, FirstFourBlocksOf512AreZeroAndFalse) {
    auto engine = MakeStereo();
    const std::vector<Signal> in = {Noise(512 * 8, 3), Noise(512 * 8, 4)};
    const Output run = Feed(*engine, in, 512);
    // With latency 2048 and blocks of 512, engine output first arrives in the fifth block; the
    // first four return false and give zeros.
    const std::vector<bool> expect = {false, false, false, false, true, true, true, true};
    EXPECT_EQ(run.returned, expect);
    for (int t = 0; t < 2048; ++t) ASSERT_EQ(run.out[0][t], 0.0);
}

TEST(FftProcessObj16, OutputDoesNotDependOnTheBlockSize) {
    const std::vector<Signal> in = {Noise(12288, 5), Noise(12288, 6)};
    auto reference = MakeStereo();
    const Output expect = Feed(*reference, in, 512);
    // Blocks of 1, 100 and 4096 must match the 512 run bit for bit; 4096 is longer than a frame.
    for (int blockSize : {1, 100, 4096}) {
        auto engine = MakeStereo();
        const Output run = Feed(*engine, in, blockSize);
        for (int c = 0; c < 2; ++c)
            EXPECT_TRUE(run.out[c] == expect.out[c]) << "block size " << blockSize;
    }
}

TEST(FftProcessObj16, SilenceGivesExactZeros) {
    auto engine = MakeStereo();
    const std::vector<Signal> in = {Signal(kN * 4, 0.0), Signal(kN * 4, 0.0)};
    const Output run = Feed(*engine, in, 512);
    EXPECT_TRUE(run.returned.back());
    // Compared with == 0.0, so any rounding residue left by the transforms would fail.
    for (double v : run.out[0]) ASSERT_EQ(v, 0.0);
}

TEST(FftProcessObj16, NoInputsRunsOnZerosSizedLikeTheOutputs) {
    auto engine = MakeStereo();
    Buffers outputs(2);
    bool last = false;
    for (int block = 0; block < 5; ++block) {
        // The outputs are refilled with noise before each block, so the zeros checked below must
        // have been written by Process.
        for (auto& o : outputs) o = Slice(Noise(512, 7), 0, 512); // stale contents
        // With no inputs, the engine runs on zeros and takes the block length of 512 from the
        // output buffers.
        last = engine->Process({}, {}, &outputs);
    }
    // Five blocks of 512 reach 2560 samples, past the 2048 latency, so the last call returns true.
    EXPECT_TRUE(last);
    EXPECT_EQ(outputs[1].GetSize(), 512);
    for (int i = 0; i < 512; ++i) ASSERT_EQ(outputs[1][i], 0.0);
}

TEST(FftProcessObj16, ZeroChannels) {
    // With no channels at all, the latency still reports the frame size, and Process returns true
    // given an input and output buffer that no channel reads.
    FftProcessObj16 engine({}, 0, 0, 1024, 4, 44100, 1);
    EXPECT_EQ(engine.GetLatency(512), 1024);
    EXPECT_EQ(engine.GetNumChannels(), 0);
    Buffers in(1), out(1);
    in[0] = Slice(Noise(512, 8), 0, 512);
    EXPECT_TRUE(engine.Process(in, {}, &out));
}

TEST(FftProcessObj16, InputBlocksBeyondTheChannelsAreIgnored) {
    auto engine = MakeStereo();
    const std::vector<Signal> in = {Noise(kN * 3, 9), Noise(kN * 3, 10), Noise(kN * 3, 11)};
    auto twoChannels = MakeStereo();
    const Output expect = Feed(*twoChannels, {in[0], in[1]}, 512);
    // Three inputs but two outputs: the third input must leave the first two channels' output
    // unchanged.
    const Output run = Feed(*engine, in, 512, 2);
    EXPECT_TRUE(run.out[0] == expect.out[0]);
    EXPECT_TRUE(run.out[1] == expect.out[1]);
}

// A processor that touches every stage the way a real one would.
class Gain : public ProcessObj {
public:
    using ProcessObj::ProcessObj;
    void ProcessSpectrum(KIT_TypedBuf<ComplexValue>* s,
                         const KIT_TypedBuf<ComplexValue>*) override {
        // Halves both parts of every bin, so the path through the engine is not the identity.
        for (int i = 0; i < s->GetSize(); ++i) (*s)[i] = {(*s)[i].re * 0.5, (*s)[i].im * 0.5};
    }
};

// A multichannel stage that sums bin 1 of each main spectrum on every call, so shared spectrum
// processing runs during the allocation count.
class Observer : public MultichannelProcess {
public:
    double energy = 0;
    void ProcessSpectrum(const SpectrumBufs& mains, const SpectrumCopies*) override {
        for (const auto* s : mains) energy += (*s)[1].re;
    }
};

TEST(FftProcessObj16, BlocksAllocateNothingAndStartNoThreadAfterTheFirst) {
    Gain left(kN), right(kN);
    Observer observer;
    auto engine = MakeStereo({&left, &right});
    engine->AddMultichannelProcess(&observer);
    Buffers inputs(2), outputs(2);
    const Signal noise = Noise(512 * 600, 12);
    auto block = [&](int b) {
        for (int c = 0; c < 2; ++c) {
            // Resizing to a fixed 512 means the input buffers never need to grow after the first
            // block.
            inputs[c].Resize(512, false);
            std::copy(noise.begin() + b * 512, noise.begin() + (b + 1) * 512, inputs[c].Get());
        }
        return engine->Process(inputs, {}, &outputs);
    };
    // Sixteen warm-up blocks, 8192 samples or four frames, let every buffer reach its steady size
    // before counting starts.
    for (int b = 0; b < 16; ++b) block(b);
    // Thread count before counting; the steady blocks must not start any thread.
    const int threads = testsupport::ThreadCount();
    testsupport::AllocCounter counter;
    int delivered = 0;
    for (int b = 16; b < 600; ++b) delivered += block(b);
    EXPECT_EQ(counter.Count(), 0);
    // Each of the 584 counted blocks must return true.
    EXPECT_EQ(delivered, 600 - 16);
    EXPECT_EQ(testsupport::ThreadCount(), threads);
}

struct UnreadCase {
    const char* name;
    int mains, sides;
    int numOutputs; // -1: outputs null
};

void PrintTo(const UnreadCase& c, std::ostream* os) {
    *os << c.name;
}

// Channels that nobody reads: a main channel without an output buffer, every
// main channel when no outputs are given, and side-chain channels always.
class EngineUnreadChannels : public ::testing::TestWithParam<UnreadCase> {};

TEST_P(EngineUnreadChannels, StayBoundedOverTenMinutes) {
    const UnreadCase c = GetParam();
    FftProcessObj16 engine({}, c.mains, c.sides, kN, 4, 44100, 1);
    engine.SetAnalysisWindow(-1, 1);
    engine.SetSynthesisWindow(-1, 1);
    constexpr int kBlock = 1024;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    const int seconds = 60; // same growth per block, a tenth of the run time
#else
    const int seconds = 600;
#endif
    const int blocks = seconds * 44100 / kBlock;
    Buffers inputs(c.mains), scInputs(c.sides), outputs(std::max(c.numOutputs, 0));
    // A negative numOutputs passes a null output pointer rather than an empty vector.
    Buffers* out = c.numOutputs < 0 ? nullptr : &outputs;
    const Signal noise = Noise(2 * kBlock, 13);
    for (auto& in : inputs) in = Slice(noise, 0, kBlock);
    for (auto& sc : scInputs) sc = Slice(noise, kBlock, kBlock);
    // Eight warm-up blocks run before allocations are counted.
    for (int b = 0; b < 8; ++b) engine.Process(inputs, scInputs, out);
    testsupport::AllocCounter counter;
    int largest = 0;
    for (int b = 8; b < blocks; ++b) {
        EXPECT_TRUE(engine.Process(inputs, scInputs, out));
        // Only channels without an output buffer are measured, from numOutputs (or 0) up to the
        // last channel. The SideChainBesideARead row shows that side-chain channels are counted in
        // GetNumChannels.
        for (int ch = std::max(c.numOutputs, 0); ch < engine.GetNumChannels(); ++ch)
            largest = std::max(largest, engine.GetChannel(ch)->GetOutputFifo().GetSize());
    }
    // One frame plus one block, 2048 + 1024 = 3072 samples: over 25839 ten-minute blocks an unread
    // FIFO must stay within this.
    EXPECT_LE(largest, kN + kBlock);
    EXPECT_EQ(counter.Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Layouts, EngineUnreadChannels,
                         ::testing::Values(UnreadCase{"OneOutputOfTwo", 2, 0, 1},
                                           UnreadCase{"NoOutputs", 2, 0, -1},
                                           UnreadCase{"SideChainBesideARead", 1, 1, 1},
                                           UnreadCase{"SideChainWithoutOutputs", 1, 1, -1}),
                         [](const ::testing::TestParamInfo<UnreadCase>& info) {
                             // The row's name becomes the printed test name.
                             return info.param.name;
                         });

TEST(FftProcessObj16, NegativeLatencyCountsAsZero) {
    auto engine = MakeStereo();
    // -100 reads back as 0 both from the engine and from channel 1.
    engine->SetLatency(-100);
    EXPECT_EQ(engine->GetLatency(512), 0);
    EXPECT_EQ(engine->GetChannel(1)->GetLatency(), 0);
}

} // namespace

namespace {

// Halves the rate of the main channels' input blocks (keeps every second
// sample), as a converter from a host rate twice the STFT rate does.
class HalveInput : public MultichannelProcess {
public:
    // Keeps samples 0, 2, 4 and so on in place. Reading index 2i while writing index i is safe to
    // do in order because 2i >= i. An odd length drops its last sample.
    void ProcessInputBlock(const SampleBufs& mains, const SampleCopies*) override {
        for (KIT_TypedBuf<double>* block : mains) {
            const int half = block->GetSize() / 2;
            for (int i = 0; i < half; ++i) (*block)[i] = (*block)[2 * i];
            block->Resize(half, false);
        }
    }
};

// Doubles every output hop (each sample twice): back to the host rate.
class DoubleHops : public ProcessObj {
public:
    // mCopy is sized once here, so ProcessOutputHop never needs to allocate.
    explicit DoubleHops(int bufferSize) : ProcessObj(bufferSize) { mCopy.Resize(bufferSize); }
    void ProcessOutputHop(KIT_TypedBuf<double>* hop) override {
        const int n = hop->GetSize();
        // Hops longer than mCopy pass through undoubled.
        if (n > mCopy.GetSize()) return;
        // The hop is copied out first because writing [2i] and [2i + 1] in place would overwrite
        // samples after i before they are read.
        std::copy(hop->Get(), hop->Get() + n, mCopy.Get());
        hop->Resize(2 * n, false);
        for (int i = 0; i < n; ++i) (*hop)[2 * i] = (*hop)[2 * i + 1] = mCopy[i];
    }

private:
    KIT_TypedBuf<double> mCopy;
};

struct ReserveCase {
    const char* name;
    bool twiceTheRate; // input halved, hops doubled
    int numOutputs;    // 1: the second channel is drained
    std::vector<int> blocks;
    int freqRes = 1; // 2: frames zero-padded to twice the size
};

void PrintTo(const ReserveCase& c, std::ostream* os) {
    *os << c.name;
}

class EngineReserve : public ::testing::TestWithParam<ReserveCase> {};

// Reserved for the largest block, the engine allocates nothing from its
// first block on, whatever the mix of block sizes, and gives bit for bit the
// output of an engine that grew its buffers as the blocks came.
TEST_P(EngineReserve, FirstBlocksAllocateNothingAndOutputIsUnchanged) {
    const ReserveCase c = GetParam();
    constexpr int kMaxBlock = 4096;
    // Output hop in host samples: 1024 when every hop is doubled, otherwise 512.
    const int hopOut = c.twiceTheRate ? 2 * kHop : kHop;
    DoubleHops objs[4] = {DoubleHops(kN), DoubleHops(kN), DoubleHops(kN), DoubleHops(kN)};
    HalveInput halve[2];
    std::unique_ptr<FftProcessObj16> engines[2];
    for (int e = 0; e < 2; ++e) {
        std::vector<ProcessObj*> channelObjs;
        // Engine 0 gets objs[0] and objs[1], and engine 1 gets objs[2] and objs[3], so the two
        // engines share no object state.
        if (c.twiceTheRate) channelObjs = {&objs[2 * e], &objs[2 * e + 1]};
        engines[e] = MakeStereo(channelObjs, c.freqRes);
        if (c.twiceTheRate) {
            engines[e]->AddMultichannelProcess(&halve[e]);
            // 2 * (2048 + 512) = 5120 host samples.
            engines[e]->SetLatency(2 * (kN + kN / 4));
        }
    }
    // Only engine 0 is reserved; engine 1 grows on demand and supplies the reference output.
    FftProcessObj16& reserved = *engines[0];
    reserved.Reserve(kMaxBlock, kMaxBlock, hopOut);

    const Signal noise = Noise(kMaxBlock * 2, 14);
    std::vector<Buffers> inputs, outputs(2);
    for (int n : c.blocks) {
        inputs.emplace_back(2);
        // Channel 1 takes the n samples after channel 0's, so the two channels carry different
        // noise.
        inputs.back()[0] = Slice(noise, 0, n);
        inputs.back()[1] = Slice(noise, n, n);
    }
    for (Buffers& out : outputs) {
        out.resize(c.numOutputs);
        // The output buffers are sized to 4096 up front, so growing them is never counted against
        // the engine.
        for (KIT_TypedBuf<double>& b : out) b.Resize(kMaxBlock);
    }
    testsupport::AllocCounter counter;
    int64_t allocations = 0;
    // Sixty blocks cycle through the listed sizes. Only engine 0's Process runs between Reset and
    // Count.
    for (int b = 0; b < 60; ++b) {
        const Buffers& in = inputs[b % inputs.size()];
        counter.Reset();
        reserved.Process(in, {}, &outputs[0]);
        allocations += counter.Count();
        engines[1]->Process(in, {}, &outputs[1]);
        // Only the first in[0].GetSize() samples, this block's length, are compared.
        for (int ch = 0; ch < c.numOutputs; ++ch)
            ASSERT_TRUE(std::equal(outputs[0][ch].Get(), outputs[0][ch].Get() + in[0].GetSize(),
                                   outputs[1][ch].Get()))
                << "block " << b << " channel " << ch;
    }
    EXPECT_EQ(allocations, 0);
    // An average absolute level above 0.01 shows that signal came through, so the equality checks
    // were not comparing two silences.
    EXPECT_GT(DspUtils::ComputeAvgAbs(outputs[0][0]), 0.01);

    // A reset keeps the room.
    reserved.Reset();
    counter.Reset();
    for (int b = 0; b < 20; ++b) reserved.Process(inputs[b % inputs.size()], {}, &outputs[0]);
    EXPECT_EQ(counter.Count(), 0);
}

// Varying mixes block sizes below and at the 4096 maximum. TwiceTheRate and OneOutput add the
// halving and doubling stages, and OneOutput leaves the second channel without an output. FreqRes2
// passes 2 as the resolution factor.
INSTANTIATE_TEST_SUITE_P(Layouts, EngineReserve,
                         ::testing::Values(ReserveCase{"Steady", false, 2, {512}},
                                           ReserveCase{"Varying", false, 2, {64, 4096, 441}},
                                           ReserveCase{"TwiceTheRate", true, 2, {64, 4096, 1000}},
                                           ReserveCase{"OneOutput", true, 1, {4096, 64}},
                                           ReserveCase{"FreqRes2", false, 2, {64, 4096, 441}, 2}),
                         [](const ::testing::TestParamInfo<ReserveCase>& info) {
                             return info.param.name;
                         });

} // namespace
