/*
 * Checks the integer-factor up and down converter against a direct reference computed here. It
 * covers the block form, where each call is a fresh conversion, the buffer form, and the stream
 * form, which carries state across calls. Parameterised cases cover factors 1 to 4 in both
 * directions, with block lengths that are and are not multiples of the factor. Further tests pin
 * the zeroed tail, the refusal of bad factors, counts and pointers, and that a warmed-up stream
 * allocates nothing.
 */
#include "toolkit/Oversampler3.h"

#include "tests/support/AllocCounter.h"
#include "tests/toolkit/DspTestBuffers.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

namespace {

// Plain statement of the conversion: a second-order low-pass (Q 0.707, cutoff
// 0.693 of the lower rate's Nyquist frequency) after linear interpolation at
// k / factor going up, before taking every factor-th sample going down;
// outputs only where the interpolation has both neighbours. Factor 1 is a
// plain copy without the low-pass.
std::vector<double> LowPass(const std::vector<double>& x, double position) {
    const double pi = 3.14159265358979323846;
    // Q is taken from the float 0.707f, so it carries float rounding rather than being the double
    // 0.707.
    const double q = static_cast<double>(0.707f);
    const double t = pi * position, c = std::cos(t), alpha = std::sin(t) / (2 * q);
    const double k = 1 / (1 + alpha), b1 = (1 - c) * k, b0 = b1 / 2, b2 = b0;
    const double a1 = -2 * c * k, a2 = (1 - alpha) * k;
    std::vector<double> y(x.size());
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        const double v = b0 * x[i] + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x[i];
        y2 = y1;
        y1 = v;
        y[i] = v;
    }
    return y;
}

std::vector<double> Reference(const std::vector<double>& x, int factor, bool up) {
    // Factor 1 drops the last sample: a block of 20 gives 19 reference samples, so the 20th output
    // is checked against the zeroed tail.
    if (factor == 1) return std::vector<double>(x.begin(), x.end() - 1);
    const double position = static_cast<double>(0.693f) / factor;
    const int n = static_cast<int>(x.size());
    std::vector<double> out;
    if (up) {
        // j stops where j / factor reaches n - 1, which gives (n - 1) * factor samples. For n = 33
        // at factor 4 that is 128 of the 132 outputs.
        for (int j = 0; j * 1.0 / factor < n - 1; ++j) {
            const double p = static_cast<double>(j) / factor;
            const int i = static_cast<int>(p);
            out.push_back(x[i] * (1 - (p - i)) + x[i + 1] * (p - i));
        }
        return LowPass(out, position);
    }
    const std::vector<double> filtered = LowPass(x, position);
    // The 64-bit product keeps j * factor from overflowing. n = 130 at factor 4 lets j reach 32,
    // giving 33 samples, one more than the 32 outputs checked.
    for (int j = 0; static_cast<int64_t>(j) * factor < n - 1; ++j)
        out.push_back(filtered[j * factor]);
    return out;
}

struct FactorCase {
    int factor;
    bool up;
    int n;
};

class Oversampler3Blocks : public ::testing::TestWithParam<FactorCase> {};

TEST_P(Oversampler3Blocks, BlockFormMatchesThePlainConversion) {
    const FactorCase c = GetParam();
    Oversampler3 o(c.factor, c.up);
    o.Reset(44100.0);
    const KIT_TypedBuf<double> x = dsptest::Noise(c.n, 3u + c.factor);
    const std::vector<double> xv = dsptest::Values(x);
    const std::vector<double> want = Reference(xv, c.factor, c.up);
    // The output count is the input times the factor going up, and the input divided by the
    // factor, rounded down, going down.
    const int count = c.up ? c.n * c.factor : c.n / c.factor;
    // Twice: the second conversion must not start from the first one's state.
    for (int pass = 0; pass < 2; ++pass) {
        const double* out = o.Resample(x.Get(), c.n);
        ASSERT_NE(out, nullptr);
        for (int i = 0; i < count; ++i) {
            const double w = i < static_cast<int>(want.size()) ? want[i] : 0.0; // zeroed tail
            ASSERT_NEAR(out[i], w, 1e-12) << "pass " << pass << " sample " << i;
        }
    }
    // The buffer form gives the same, in a buffer of the output length.
    KIT_TypedBuf<double> buf;
    buf.CopyFrom(x);
    ASSERT_TRUE(o.Resample(&buf));
    ASSERT_EQ(buf.GetSize(), count);
    for (int i = 0; i < static_cast<int>(want.size()) && i < count; ++i)
        ASSERT_NEAR(buf[i], want[i], 1e-12);
}

// The stream form: blocks converted one after the other give one continuous
// conversion of the whole input, starting with one input sample of zeros
// going up (the converter holds that sample back).
TEST_P(Oversampler3Blocks, StreamFormIsOneContinuousConversion) {
    const FactorCase c = GetParam();
    const int blocks = 6;
    // Going down, each block is trimmed to a multiple of the factor so that no block leaves a
    // partial group of inputs; 130 at factor 4 becomes 128.
    const int inPerBlock = c.up ? c.n : (c.n / c.factor) * c.factor;
    const int outPerBlock = c.up ? c.n * c.factor : c.n / c.factor;
    if (outPerBlock == 0) GTEST_SKIP() << "no output per block";
    const KIT_TypedBuf<double> x = dsptest::Noise(inPerBlock * blocks, 17);
    std::vector<double> want = Reference(dsptest::Values(x), c.factor, c.up);
    // Going up, the held-back zero input sample yields factor leading zeros. Factor 1 yields one,
    // and going down there is none.
    const int lead = c.up ? c.factor : (c.factor == 1 ? 1 : 0);
    want.insert(want.begin(), static_cast<size_t>(lead), 0.0);
    Oversampler3 o(c.factor, c.up);
    o.Reset(48000.0);
    for (int b = 0; b < blocks; ++b) {
        // The count passed is the input count going up and the output count going down, as this
        // call uses it.
        const double* out = o.ResampleStream(x.Get() + b * inPerBlock, c.up ? c.n : outPerBlock);
        ASSERT_NE(out, nullptr);
        for (int i = 0; i < outPerBlock; ++i)
            ASSERT_NEAR(out[i], want[static_cast<size_t>(b * outPerBlock + i)], 1e-12)
                << "block " << b << " sample " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Factors, Oversampler3Blocks,
                         ::testing::Values(FactorCase{2, true, 64}, FactorCase{4, true, 33},
                                           FactorCase{3, true, 50}, FactorCase{1, true, 20},
                                           FactorCase{2, false, 64}, FactorCase{4, false, 130},
                                           FactorCase{3, false, 99}));

TEST(Oversampler3, ATailTheConverterCannotFillIsZeroNotLeftOver) {
    Oversampler3 o(2, true);
    o.Reset(44100);
    std::vector<double> loud(200, 1.0), quiet(100, 0.0);
    ASSERT_NE(o.Resample(loud.data(), 200), nullptr);
    const double* out = o.Resample(quiet.data(), 100);
    ASSERT_NE(out, nullptr);
    // All 200 outputs of the quiet block must be exactly 0, so nothing of the loud block reaches
    // them.
    for (int i = 0; i < 200; ++i) ASSERT_EQ(out[i], 0.0) << i;
}

TEST(Oversampler3, RefusesBadFactorsAndCounts) {
    double in[8] = {0};
    for (int factor : {0, -2}) {
        Oversampler3 bad(factor, true);
        bad.Reset(44100);
        EXPECT_EQ(bad.Resample(in, 8), nullptr) << factor;
        EXPECT_EQ(bad.ResampleStream(in, 8), nullptr) << factor;
        KIT_TypedBuf<double> buf = dsptest::Noise(4, 1);
        EXPECT_FALSE(bad.Resample(&buf));
        EXPECT_EQ(buf.GetSize(), 4);
    }
    // 4096 inputs times 2^20 makes 2^32 outputs, beyond the int range, so the call must refuse.
    Oversampler3 huge(1 << 20, true);
    huge.Reset(44100);
    std::vector<double> many(4096, 0.0);
    EXPECT_EQ(huge.Resample(many.data(), 4096), nullptr) << "2^32 outputs do not fit an int";
    Oversampler3 down(4, false);
    down.Reset(44100);
    // 3 inputs at factor 4 round down to zero outputs.
    EXPECT_EQ(down.Resample(in, 3), nullptr) << "no output sample";
    EXPECT_EQ(down.Resample(nullptr, 8), nullptr);
    EXPECT_EQ(down.ResampleStream(in, 0), nullptr);
    KIT_TypedBuf<double> empty;
    // An empty buffer is accepted and stays empty.
    EXPECT_TRUE(down.Resample(&empty));
    EXPECT_EQ(empty.GetSize(), 0);
    EXPECT_EQ(down.GetFactor(), 4);
    EXPECT_FALSE(down.IsUp());
}

TEST(Oversampler3, SteadyStreamAllocatesNothing) {
    Oversampler3 o(4, true);
    o.Reset(44100);
    std::vector<double> in(512, 0.25);
    // The warm-up calls run before the counter exists, so only the steady calls are counted.
    for (int i = 0; i < 3; ++i) ASSERT_NE(o.ResampleStream(in.data(), 512), nullptr);
    testsupport::AllocCounter counter;
    for (int i = 0; i < 50; ++i) ASSERT_NE(o.ResampleStream(in.data(), 512), nullptr);
    EXPECT_EQ(counter.Count(), 0);
}

} // namespace
