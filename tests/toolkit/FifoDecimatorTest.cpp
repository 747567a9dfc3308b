/*
 * FifoDecimator keeps a history of at most a set number of values. It appends each block, after
 * decimating it by a factor, and drops the oldest values beyond that maximum. GetValues reads the
 * history back oldest first. These tests check the order kept, the zero-filled history after the
 * sized constructor and after Reset, and a zero maximum. They also check that a lowered maximum
 * only trims at the next add, that decimation picks the largest magnitude per group, and that a
 * full history allocates nothing. Where the bool is swept, both modes must agree.
 */
#include "toolkit/FifoDecimator.h"

#include "tests/support/AllocCounter.h"
#include "toolkit/DspUtils.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Turns a literal list into a block for AddValues; an empty list gives an empty block.
KIT_TypedBuf<double> Block(const std::vector<double>& v) {
    KIT_TypedBuf<double> b;
    b.Set(v.data(), static_cast<int>(v.size()));
    return b;
}

// Reads through a buffer into a std::vector so EXPECT_EQ can compare whole histories.
std::vector<double> Values(const FifoDecimator& d) {
    KIT_TypedBuf<double> out;
    d.GetValues(&out);
    return std::vector<double>(out.Get(), out.Get() + out.GetSize());
}

TEST(FifoDecimator, KeepsTheNewestValuesInOrder) {
    for (bool minMax : {false, true}) {
        FifoDecimator d(minMax);
        d.SetParams(4, 1.0);
        d.AddValues(Block({1, 2, 3}));
        EXPECT_EQ(Values(d), (std::vector<double>{1, 2, 3}));
        d.AddValues(Block({4, 5, 6}));
        // With a maximum of 4, the values 1..6 leave 3..6: the two oldest are dropped.
        EXPECT_EQ(Values(d), (std::vector<double>{3, 4, 5, 6})) << minMax;
        d.AddValues(Block({}));
        EXPECT_EQ(Values(d), (std::vector<double>{3, 4, 5, 6})) << "empty block adds nothing";
    }
}

TEST(FifoDecimator, SizedConstructorStartsWithZeros) {
    // A size of 3 at factor 1.0 starts with three zeros, and a new value pushes the oldest zero
    // out.
    FifoDecimator d(3, 1.0, false);
    EXPECT_EQ(Values(d), (std::vector<double>{0, 0, 0}));
    d.AddValues(Block({7}));
    EXPECT_EQ(Values(d), (std::vector<double>{0, 0, 7}));
}

TEST(FifoDecimator, MaximumZeroKeepsNothing) {
    // Before SetParams the maximum is zero, so adds keep nothing.
    FifoDecimator d(true);
    d.AddValues(Block({1, 2, 3}));
    EXPECT_TRUE(Values(d).empty());
    d.SetParams(8, 1.0);
    d.AddValues(Block({1, 2}));
    d.SetParams(0, 1.0);
    d.AddValues(Block({3}));
    EXPECT_TRUE(Values(d).empty());
}

TEST(FifoDecimator, ResetZeroesAndSmallerMaximumAppliesAtNextAdd) {
    FifoDecimator d(false);
    d.SetParams(4, 1.0);
    d.AddValues(Block({1, 2, 3, 4}));
    d.Reset();
    EXPECT_EQ(Values(d), (std::vector<double>{0, 0, 0, 0}));
    d.AddValues(Block({5, 6}));
    d.SetParams(2, 1.0);
    // Still four values: the smaller maximum only trims at the next add, which then leaves {6, 7}.
    EXPECT_EQ(Values(d).size(), 4u);
    d.AddValues(Block({7}));
    EXPECT_EQ(Values(d), (std::vector<double>{6, 7}));
}

TEST(FifoDecimator, DecimatesBeforeAppending) {
    FifoDecimator d(false);
    d.SetParams(100, 0.25);
    // At factor 0.25 each four inputs give one output. {0.1, -0.9, 0.2, 0.3} gives -0.9 and {0.5,
    // 0.1, 0.6, -0.2} gives 0.6, so the sign is kept.
    d.AddValues(Block({0.1, -0.9, 0.2, 0.3, 0.5, 0.1, 0.6, -0.2}));
    const std::vector<double> v = Values(d);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0], -0.9); // the largest magnitude of each group of four
    EXPECT_EQ(v[1], 0.6);
}

// With factor 0.1 the running sum falls a rounding short of the last output
// of a 1000-value block; that output must be the block's, not one left over
// from the longer block before it.
TEST(FifoDecimator, ShortDecimationTakesNothingFromAnEarlierBlock) {
    for (bool minMax : {false, true}) {
        FifoDecimator d(minMax);
        d.SetParams(1000, 0.1);
        KIT_TypedBuf<double> loud;
        loud.Resize(3000);
        // The loud values cycle through 0.5..0.9 and are never zero, so any output carried over
        // would show.
        for (int i = 0; i < 3000; ++i) loud[i] = 0.5 + (i % 5) * 0.1;
        d.AddValues(loud);
        KIT_TypedBuf<double> silence;
        silence.Resize(1000);
        DspUtils::FillZero(silence);
        d.AddValues(silence);
        const std::vector<double> v = Values(d);
        ASSERT_FALSE(v.empty());
        EXPECT_EQ(v.back(), 0.0) << (minMax ? "min/max" : "peak");
    }
}

// Maximum size, block length, decimation factor and mode for the steady-state allocation check.
struct SteadyCase {
    int maxSize, blockSize;
    double factor;
    bool minMax;
};

class FifoDecimatorSteady : public ::testing::TestWithParam<SteadyCase> {};

// A tracker runs once per frame on the audio thread: once the history has its
// length, adding blocks (even ones longer than the history) allocates nothing.
TEST_P(FifoDecimatorSteady, AllocatesNothingOnceFull) {
    const SteadyCase c = GetParam();
    FifoDecimator d(c.minMax);
    d.SetParams(c.maxSize, c.factor);
    KIT_TypedBuf<double> block;
    block.Resize(c.blockSize);
    for (int i = 0; i < c.blockSize; ++i) block[i] = (i % 7) - 3.0;
    while (Values(d).size() < static_cast<size_t>(c.maxSize)) d.AddValues(block);
    // This add comes before counting starts, so only adds into an already full history are
    // measured.
    d.AddValues(block);
    // Allocations are counted from here, and 200 further adds must make none.
    testsupport::AllocCounter counter;
    for (int i = 0; i < 200; ++i) d.AddValues(block);
    EXPECT_EQ(counter.Count(), 0);
    EXPECT_EQ(Values(d).size(), static_cast<size_t>(c.maxSize));
}

// Blocks both longer (2048 > 100) and shorter (512 < 4096) than the history, plus a 3000 history
// that 1024 decimated values per block don't divide.
INSTANTIATE_TEST_SUITE_P(Sizes, FifoDecimatorSteady,
                         ::testing::Values(SteadyCase{100, 2048, 1.0, true},
                                           SteadyCase{64, 2048, 0.25, false},
                                           SteadyCase{4096, 512, 1.0, true},
                                           SteadyCase{3000, 2048, 0.5, true}));

} // namespace
