#include "toolkit/SincDot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Values over many orders of magnitude and both signs, so that any change
// in the summation order shows in the last bits.
std::vector<double> Wide(int n, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-30, 30);
    std::vector<double> v(static_cast<size_t>(n));
    for (double& x : v) x = std::ldexp(mantissa(gen), exponent(gen));
    return v;
}

bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

class SincDotTest : public ::testing::TestWithParam<int> {};

// Every vector path gives the reference's values to the bit, for whole
// groups of eight taps and for the taps past them; and the reference is the
// dot product (against a long-double sum).
TEST_P(SincDotTest, VectorPathsEqualTheReferenceToTheBit) {
    const int taps = GetParam();
    for (unsigned seed = 1; seed <= 20; ++seed) {
        const std::vector<double> a = Wide(taps + 1, seed), b = Wide(taps + 1, seed + 100);
        const std::vector<double> in = Wide(taps + 3, seed + 200);
        // Unaligned on purpose: the table slices and the input start anywhere.
        const double* x = in.data() + 1;
        const sincdot::Pair want = sincdot::DotPairReference(a.data(), b.data(), x, taps, 1);
        std::vector<sincdot::Pair> got = {sincdot::DotPair(a.data(), b.data(), x, taps),
                                          sincdot::DotPairSse2(a.data(), b.data(), x, taps)};
        if (sincdot::Avx2Usable()) got.push_back(sincdot::DotPairAvx2(a.data(), b.data(), x, taps));
        for (size_t path = 0; path < got.size(); ++path) {
            ASSERT_TRUE(SameBits(want.a, got[path].a)) << "path " << path << " seed " << seed;
            ASSERT_TRUE(SameBits(want.b, got[path].b)) << "path " << path << " seed " << seed;
        }
        long double exactA = 0, exactB = 0, scale = 0;
        for (int j = 0; j < taps; ++j) {
            exactA += static_cast<long double>(a[j]) * x[j];
            exactB += static_cast<long double>(b[j]) * x[j];
            scale += std::fabs(a[j] * x[j]) + std::fabs(b[j] * x[j]);
        }
        EXPECT_NEAR(static_cast<double>(exactA), want.a, 1e-14 * static_cast<double>(scale));
        EXPECT_NEAR(static_cast<double>(exactB), want.b, 1e-14 * static_cast<double>(scale));
    }
}

INSTANTIATE_TEST_SUITE_P(Taps, SincDotTest,
                         ::testing::Values(0, 2, 6, 14, 16, 18, 30, 64, 66, 128));

// With a stride the reference reads one channel of interleaved frames: the
// same values as on that channel alone.
TEST(SincDot, StrideReadsOneChannelOfInterleavedFrames) {
    constexpr int kTaps = 22, kChannels = 3;
    const std::vector<double> a = Wide(kTaps, 1), b = Wide(kTaps, 2);
    const std::vector<double> frames = Wide(kTaps * kChannels, 3);
    for (int ch = 0; ch < kChannels; ++ch) {
        std::vector<double> channel;
        for (int j = 0; j < kTaps; ++j) channel.push_back(frames[j * kChannels + ch]);
        const sincdot::Pair strided =
            sincdot::DotPairReference(a.data(), b.data(), frames.data() + ch, kTaps, kChannels);
        const sincdot::Pair alone = sincdot::DotPair(a.data(), b.data(), channel.data(), kTaps);
        EXPECT_TRUE(SameBits(alone.a, strided.a)) << ch;
        EXPECT_TRUE(SameBits(alone.b, strided.b)) << ch;
    }
}

} // namespace
