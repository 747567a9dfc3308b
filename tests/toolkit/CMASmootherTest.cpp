#include "toolkit/CMASmoother.h"

#include "tests/toolkit/DspTestBuffers.h"
#include "toolkit/CMA2Smoother.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Output k of the stream: the mean of the 2 (w / 2) samples up to k.
double TrailingSum(const KIT_TypedBuf<double>& x, int k, int w) {
    double s = 0;
    for (int j = k - 2 * (w / 2) + 1; j <= k; ++j) s += j >= 0 ? x[j] : 0.0;
    return s / (2 * (w / 2));
}

struct StreamCase {
    int block, window;
};

class CMAStream : public ::testing::TestWithParam<StreamCase> {};

TEST_P(CMAStream, DeliversEveryBlockAsTheDirectSum) {
    const StreamCase c = GetParam();
    const int blocks = 12;
    const KIT_TypedBuf<double> x = dsptest::Noise(c.block * blocks, 31);
    CMASmoother s(c.block, c.window);
    std::vector<double> out(static_cast<size_t>(c.block));
    for (int b = 0; b < blocks; ++b) {
        ASSERT_TRUE(s.Process(x.Get() + b * c.block, out.data(), c.block)) << "block " << b;
        for (int i = 0; i < c.block; ++i)
            ASSERT_NEAR(out[i], TrailingSum(x, b * c.block + i, c.window), 1e-12)
                << "block " << b << " sample " << i;
    }
    // Reset starts a new stream: the same input gives the same first block.
    s.Reset();
    ASSERT_TRUE(s.Process(x.Get(), out.data(), c.block));
    EXPECT_NEAR(out[c.block - 1], TrailingSum(x, c.block - 1, c.window), 1e-12);
}

// Silence after a signal averages back to silence: a block of equal samples
// is summed like any other, leaving no offset in the carried sum.
TEST(CMASmoother, SilenceAfterASignalComesBackToZero) {
    const int n = 16, w = 8;
    CMASmoother s(n, w);
    const KIT_TypedBuf<double> noise = dsptest::Noise(n * 4, 5);
    std::vector<double> out(n), silence(n, 0.0), level(n, 0.75);
    for (int b = 0; b < 4; ++b) ASSERT_TRUE(s.Process(noise.Get() + b * n, out.data(), n));
    for (int b = 0; b < 3; ++b) ASSERT_TRUE(s.Process(silence.data(), out.data(), n));
    for (double v : out) EXPECT_NEAR(v, 0.0, 1e-12);
    for (int b = 0; b < 3; ++b) ASSERT_TRUE(s.Process(level.data(), out.data(), n));
    for (double v : out) EXPECT_NEAR(v, 0.75, 1e-12);
}

// A steady level comes out unchanged whatever the window: an odd window sums
// w - 1 samples and must divide by as many (over w it lost 1 dB at w = 9).
TEST(CMASmoother, SteadyLevelKeepsItsValue) {
    for (int w : {3, 8, 9}) {
        const int n = 16;
        std::vector<double> level(n, 0.75), out(n), again(n);
        CMASmoother s(n, w);
        CMA2Smoother s2(n, w);
        for (int b = 0; b < 3; ++b) {
            ASSERT_TRUE(s.Process(level.data(), out.data(), n));
            ASSERT_TRUE(s2.Process(level.data(), again.data(), n));
        }
        for (int i = 0; i < n; ++i) {
            EXPECT_NEAR(out[i], 0.75, 1e-12) << "w " << w;
            EXPECT_NEAR(again[i], 0.75, 1e-12) << "w " << w;
        }
        std::vector<double> whole(40, 0.75);
        ASSERT_TRUE(CMA2Smoother::ProcessOne(whole.data(), 40, w));
        for (double v : whole) EXPECT_NEAR(v, 0.75, 1e-12) << "w " << w;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, CMAStream,
                         ::testing::Values(StreamCase{64, 8}, StreamCase{64, 9}, StreamCase{16, 2},
                                           StreamCase{8, 20}, StreamCase{1, 4}));

TEST(CMASmoother, RefusesWhatItCannotAverage) {
    double in[4] = {1, 2, 3, 4}, out[4] = {7, 7, 7, 7};
    CMASmoother one(4, 1);
    EXPECT_FALSE(one.Process(in, out, 4));
    CMASmoother s(4, 4);
    EXPECT_FALSE(s.Process(in, out, 0));
    EXPECT_FALSE(s.Process(nullptr, out, 4));
    EXPECT_EQ(out[0], 7);

    double data[4] = {1, 2, 3, 4};
    EXPECT_FALSE(CMASmoother::ProcessOne(data, 4, 4)) << "n must exceed w: the mirror reads x[w]";
    EXPECT_FALSE(CMASmoother::ProcessOne(data, 4, 1));
    EXPECT_FALSE(CMA2Smoother::ProcessOne(data, 4, 5));
    EXPECT_EQ(data[3], 4);
}

// The one-shot form against the direct sums over the mirrored extension.
TEST(CMASmoother, OneShotMatchesTheMirroredDirectSum) {
    for (int w : {2, 5, 8}) {
        const int n = 40;
        KIT_TypedBuf<double> x = dsptest::Noise(n, 3u + w);
        std::vector<double> ext(static_cast<size_t>(w), 0.0); // w zeros
        for (int j = w; j >= 1; --j) ext.push_back(x[j]);
        for (int j = 0; j < n; ++j) ext.push_back(x[j]);
        for (int j = n - 1; j >= n - w; --j) ext.push_back(x[j]);
        const int h = w / 2;
        std::vector<double> want(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k) {
            double sum = 0;
            for (int j = h + w + k + 1; j <= h + w + k + 2 * h; ++j) sum += ext[j];
            want[k] = sum / (2 * h);
        }
        ASSERT_TRUE(CMASmoother::ProcessOne(x.Get(), n, w));
        for (int k = 0; k < n; ++k) ASSERT_NEAR(x[k], want[k], 1e-12) << "w " << w << " k " << k;
    }
    // A ramp stays a ramp inside, half a sample late for an even window.
    std::vector<double> ramp(32);
    for (int i = 0; i < 32; ++i) ramp[i] = i;
    ASSERT_TRUE(CMASmoother::ProcessOne(ramp.data(), 32, 6));
    for (int k = 3; k < 29; ++k) EXPECT_NEAR(ramp[k], k + 0.5, 1e-12) << k;
}

TEST(CMA2Smoother, IsTwoPassesInCascade) {
    const int n = 32, w = 6;
    const KIT_TypedBuf<double> x = dsptest::Noise(n * 4, 77);
    CMA2Smoother twice(n, w);
    CMASmoother first(n, w), second(n, w);
    std::vector<double> a(n), b(n), c(n);
    for (int blk = 0; blk < 4; ++blk) {
        ASSERT_TRUE(twice.Process(x.Get() + blk * n, a.data(), n));
        ASSERT_TRUE(first.Process(x.Get() + blk * n, b.data(), n));
        ASSERT_TRUE(second.Process(b.data(), c.data(), n));
        for (int i = 0; i < n; ++i) ASSERT_EQ(a[i], c[i]);
    }
    KIT_TypedBuf<double> one = dsptest::Noise(50, 1), two = dsptest::Noise(50, 1);
    ASSERT_TRUE(CMA2Smoother::ProcessOne(one.Get(), 50, 4));
    ASSERT_TRUE(CMASmoother::ProcessOne(two.Get(), 50, 4));
    ASSERT_TRUE(CMASmoother::ProcessOne(two.Get(), 50, 4));
    for (int i = 0; i < 50; ++i) ASSERT_EQ(one[i], two[i]);
}

} // namespace
