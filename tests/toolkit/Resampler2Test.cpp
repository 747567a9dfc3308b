#include "toolkit/Resampler2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double kPi = 3.14159265358979323846;

KIT_TypedBuf<double> Sine(int n, double hz, double rate, double amplitude = 0.5) {
    KIT_TypedBuf<double> b;
    b.Resize(n);
    for (int i = 0; i < n; ++i) b[i] = amplitude * std::sin(2 * kPi * hz * i / rate);
    return b;
}

// RMS over [from, to).
double Rms(const KIT_TypedBuf<double>& b, int from, int to) {
    double sum = 0;
    for (int i = from; i < to; ++i) sum += b[i] * b[i];
    return std::sqrt(sum / (to - from));
}

TEST(Resampler2, SineSurvivesARoundTripWithinATenthOfADecibel) {
    const KIT_TypedBuf<double> in = Sine(48000, 1000.0, 48000.0);
    KIT_TypedBuf<double> down, back;
    ASSERT_TRUE(Resampler2::Resample(in, down, 48000.0, 44100.0));
    EXPECT_EQ(down.GetSize(), 44100);
    ASSERT_TRUE(Resampler2::Resample2(down, back, 44100.0, 48000.0));
    EXPECT_EQ(back.GetSize(), 48000);
    // Away from both ends, where the low-pass settles and the tail is cut.
    const double ratioDb = 20 * std::log10(Rms(back, 4800, 43200) / Rms(in, 4800, 43200));
    EXPECT_LT(std::fabs(ratioDb), 0.1) << ratioDb << " dB";
    // And it is the same tone, not merely the same level: compare with the
    // input shifted by the best whole-sample delay of the two converters.
    double best = 1e9;
    for (int lag = -4; lag <= 4; ++lag) {
        double err = 0;
        for (int i = 4800; i < 43200; ++i) err = std::max(err, std::fabs(back[i] - in[i - lag]));
        best = std::min(best, err);
    }
    EXPECT_LT(best, 0.1);
}

TEST(Resampler2, EqualRatesCopy) {
    const KIT_TypedBuf<double> in = Sine(1000, 440.0, 44100.0);
    KIT_TypedBuf<double> out;
    Resampler2 r(44100.0, 44100.0);
    ASSERT_TRUE(r.Resample(in, out));
    ASSERT_EQ(out.GetSize(), in.GetSize());
    for (int i = 0; i < in.GetSize(); ++i) ASSERT_EQ(out[i], in[i]);
}

// The converter holds back its last input frame, so 44100 -> 48000 on 44100
// samples delivers 47999 of 48000: only that missing sample may be zero.
TEST(Resampler2, AShortConversionZeroesOnlyTheMissingTail) {
    KIT_TypedBuf<double> in;
    in.Resize(44100);
    for (int i = 0; i < in.GetSize(); ++i) in[i] = 0.25;
    for (bool second : {false, true}) {
        KIT_TypedBuf<double> out;
        Resampler2 r(44100.0, 48000.0);
        ASSERT_TRUE(second ? r.Resample2(in, out) : r.Resample(in, out));
        ASSERT_EQ(out.GetSize(), 48000);
        EXPECT_EQ(out[47999], 0.0);
        // Settled level in the body, not silence.
        EXPECT_NEAR(out[24000], 0.25, 1e-9);
        EXPECT_NEAR(out[47990], 0.25, 1e-6);
    }
}

// One converter used on two buffers: the second conversion starts a stream
// of its own, with nothing of the first leading into it.
TEST(Resampler2, EachCallIsAStreamOfItsOwn) {
    KIT_TypedBuf<double> loud, quiet, first, again;
    loud.Resize(480);
    quiet.Resize(480);
    for (int i = 0; i < 480; ++i) {
        loud[i] = 1.0;
        quiet[i] = 0.0;
    }
    Resampler2 r(48000.0, 44100.0);
    ASSERT_TRUE(r.Resample(loud, first));
    ASSERT_TRUE(r.Resample(quiet, again));
    for (int i = 0; i < again.GetSize(); ++i) ASSERT_EQ(again[i], 0.0) << i;
}

TEST(Resampler2, RefusesUnusableRatesAndKeepsTheOutput) {
    const KIT_TypedBuf<double> in = Sine(100, 440.0, 44100.0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double rates[][2] = {{0, 44100}, {44100, 0}, {-1, 48000}, {nan, 48000}, {44100, 1e300}};
    for (const auto& rate : rates) {
        KIT_TypedBuf<double> out;
        out.Resize(3);
        EXPECT_FALSE(Resampler2::Resample(in, out, rate[0], rate[1])) << rate[0] << " " << rate[1];
        EXPECT_EQ(out.GetSize(), 3);
    }
    // An empty input converts to an empty output.
    KIT_TypedBuf<double> empty, out;
    out.Resize(3);
    EXPECT_TRUE(Resampler2::Resample2(empty, out, 44100.0, 48000.0));
    EXPECT_EQ(out.GetSize(), 0);
}

} // namespace
