// The whole-buffer transforms and channel accessors of FftProcessObj16,
// against a direct DFT.
#include "toolkit/FftProcessObj16.h"

#include "toolkit/ProcessObj.h"

#include "tests/toolkit/DspTestBuffers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace {

constexpr double kPi = 3.141592653589793;

using dsptest::Noise;

// Bin k of the zero-extended samples (length n), scaled by 1 / n.
std::complex<double> Dft(const KIT_TypedBuf<double>& x, int n, int k) {
    // Accumulates in long double and divides by n only at the end. Positions from x.GetSize() to n
    // - 1 are the zero extension and contribute nothing, so the loop stops at x's size.
    std::complex<long double> acc = 0;
    for (int t = 0; t < x.GetSize(); ++t)
        acc += std::polar(static_cast<long double>(x[t]), -2.0L * kPi * k * t / n);
    return {static_cast<double>(acc.real() / n), static_cast<double>(acc.imag() / n)};
}

struct MagnPhaseCase {
    int samples, n; // input length, the power of two it is extended to
    bool half;
};

class MagnPhaseRoundTrip : public ::testing::TestWithParam<MagnPhaseCase> {};

TEST_P(MagnPhaseRoundTrip, MatchesTheDftAndComesBack) {
    const MagnPhaseCase c = GetParam();
    const KIT_TypedBuf<double> x = Noise(c.samples, 11u + c.samples);
    KIT_TypedBuf<double> magns, phases;
    ASSERT_TRUE(c.half ? FftProcessObj16::ComputeMagnPhaseHalf(x, &magns, &phases)
                       : FftProcessObj16::ComputeMagnPhase(x, &magns, &phases));
    // The half form returns bins 0 to n / 2 - 1: 1000 samples extended to 1024 give 512 bins.
    const int bins = c.half ? c.n / 2 : c.n;
    ASSERT_EQ(magns.GetSize(), bins);
    ASSERT_EQ(phases.GetSize(), bins);
    for (int k = 0; k < bins; ++k) {
        const std::complex<double> want = Dft(x, c.n, k);
        ASSERT_NEAR(magns[k], std::abs(want), 1e-12) << k;
        // Phase is compared only where the magnitude is above 1e-9, since a near-zero bin has no
        // meaningful angle. remainder by 2π folds a difference like 2π - ε onto -ε.
        if (std::abs(want) > 1e-9) {
            ASSERT_NEAR(std::remainder(phases[k] - std::arg(want), 2 * kPi), 0, 1e-9) << k;
        }
    }
    // Back to samples: exact for the full spectrum; the half form rebuilds the
    // upper half without the Nyquist bin, so it is off by that bin's cosine.
    KIT_TypedBuf<double> back;
    ASSERT_TRUE(c.half ? FftProcessObj16::MagnPhaseToSamplesHalf(magns, phases, &back)
                       : FftProcessObj16::MagnPhaseToSamples(magns, phases, &back));
    ASSERT_EQ(back.GetSize(), c.n);
    // Bin n / 2 of a real input is real, and its term in sample i is that value times (-1)^i.
    // Adding it back with that sign restores the original.
    const double nyquist = c.half ? Dft(x, c.n, c.n / 2).real() : 0.0;
    for (int i = 0; i < c.n; ++i) {
        // Positions past the input length must come back as the zero extension.
        const double original = i < c.samples ? x[i] : 0.0;
        ASSERT_NEAR(back[i] + nyquist * (i % 2 ? -1 : 1), original, 1e-12) << i;
    }
}

// The rows cover an exact power of two, padding from 50 to 64 and from 1000 to 1024, the small
// 3-to-4 case, and an unpadded half spectrum.
INSTANTIATE_TEST_SUITE_P(Lengths, MagnPhaseRoundTrip,
                         ::testing::Values(MagnPhaseCase{64, 64, false},
                                           MagnPhaseCase{50, 64, false}, MagnPhaseCase{3, 4, false},
                                           MagnPhaseCase{1000, 1024, true},
                                           MagnPhaseCase{16, 16, true}));

TEST(FftProcessObj16Spectra, RefusesWhatNoTransformFits) {
    const KIT_TypedBuf<double> tooLong = Noise(32769, 1);
    // The outputs start non-empty so the test can see that a refused call clears them.
    KIT_TypedBuf<double> magns = Noise(3, 2), phases = Noise(3, 3), out = Noise(3, 4);
    EXPECT_FALSE(FftProcessObj16::ComputeMagnPhase(tooLong, &magns, &phases));
    EXPECT_EQ(magns.GetSize(), 0);
    EXPECT_FALSE(FftProcessObj16::ComputeCepstrum(tooLong, &out));
    EXPECT_EQ(out.GetSize(), 0);

    KIT_TypedBuf<double> samples = Noise(5, 5);
    // Refused here: six-element magnitude and phase arrays, and magnitude and phase arrays of
    // different lengths (8 and 4).
    EXPECT_FALSE(FftProcessObj16::MagnPhaseToSamples(Noise(6, 1), Noise(6, 2), &samples));
    EXPECT_FALSE(FftProcessObj16::MagnPhaseToSamples(Noise(8, 1), Noise(4, 2), &samples));
    KIT_TypedBuf<ComplexValue> spectrum;
    spectrum.Resize(12);
    // A 12-bin spectrum is refused as well, and this output keeps its 5 samples instead of being
    // cleared.
    EXPECT_FALSE(FftProcessObj16::RealInverseFft(spectrum, &samples, true));
    EXPECT_EQ(samples.GetSize(), 5);
}

TEST(FftProcessObj16Spectra, RealInverseFftIsTheUnscaledOrNormalisedInverse) {
    const int n = 32;
    KIT_TypedBuf<ComplexValue> spectrum;
    spectrum.Resize(n);
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int k = 0; k < n; ++k) spectrum[k] = {u(rng), u(rng)};
    // Both modes are checked against the inverse DFT written out: unnormalized it is the plain sum
    // over all n bins, normalized it is that sum divided by n.
    for (bool normalize : {false, true}) {
        KIT_TypedBuf<double> out;
        ASSERT_TRUE(FftProcessObj16::RealInverseFft(spectrum, &out, normalize));
        ASSERT_EQ(out.GetSize(), n);
        for (int t = 0; t < n; ++t) {
            double want = 0;
            for (int k = 0; k < n; ++k)
                want += spectrum[k].re * std::cos(2 * kPi * k * t / n) -
                        spectrum[k].im * std::sin(2 * kPi * k * t / n);
            ASSERT_NEAR(out[t], normalize ? want / n : want, 1e-12) << t;
        }
    }
}

// The cepstrum of an echo (x + 0.5 x delayed by d) has a peak at quefrency d.
TEST(FftProcessObj16Spectra, CepstrumFollowsItsDefinitionAndShowsAnEcho) {
    const int n = 256, delay = 37;
    KIT_TypedBuf<double> x = Noise(n, 21);
    KIT_TypedBuf<double> echo;
    echo.Resize(n);
    // The echo is 0.5 times the signal delayed by 37 samples; the first 37 samples have no delayed
    // term.
    for (int i = 0; i < n; ++i) echo[i] = x[i] + (i >= delay ? 0.5 * x[i - delay] : 0.0);
    KIT_TypedBuf<double> cep;
    ASSERT_TRUE(FftProcessObj16::ComputeCepstrum(echo, &cep));
    ASSERT_EQ(cep.GetSize(), n / 2);
    // Plain definition: log power of the scaled DFT, inverse DFT / n, |.|^2.
    std::vector<double> logPower(n);
    for (int k = 0; k < n; ++k) {
        const double p = std::norm(Dft(echo, n, k));
        // Bins with power at or below 1e-15 get 0 in place of the log of a tiny number.
        logPower[k] = p > 1e-15 ? std::log(p) : 0.0;
    }
    // Only every fifth quefrency is compared against this direct n-term sum.
    for (int q = 0; q < n / 2; q += 5) {
        std::complex<double> acc = 0;
        for (int k = 0; k < n; ++k) acc += logPower[k] * std::polar(1.0, 2 * kPi * k * q / n);
        ASSERT_NEAR(cep[q], std::norm(acc / static_cast<double>(n)), 1e-9) << q;
    }
    // Quefrency 0 is left out of the search. It holds the squared mean of the log power, not echo
    // structure.
    int peak = 1;
    for (int q = 2; q < n / 2; ++q)
        if (cep[q] > cep[peak]) peak = q;
    EXPECT_EQ(peak, delay);
}

// A bare ProcessObj with a buffer size of 64. Its address is what the engine should hand back for
// a channel.
class Tag : public ProcessObj {
public:
    Tag() : ProcessObj(64) {}
};

TEST(FftProcessObj16Spectra, ChannelAccessorsAreNullOutOfRange) {
    Tag a, b;
    // Two main channels with objects plus one side-chain channel, so indices 0 to 2 exist and -1
    // and 3 are out of range.
    FftProcessObj16 engine({&a, &b}, 2, 1, 64, 4, 44100, 1);
    EXPECT_EQ(engine.GetChannelProcessObj(0), &a);
    EXPECT_EQ(engine.GetChannelProcessObj(1), &b);
    EXPECT_EQ(engine.GetChannelProcessObj(2), nullptr) << "side-chain channel without an object";
    for (int i : {-1, 3}) {
        EXPECT_EQ(engine.GetChannelProcessObj(i), nullptr);
        EXPECT_EQ(engine.GetChannelInput(i), nullptr);
        EXPECT_EQ(engine.GetChannelSpectrum(i), nullptr);
        EXPECT_EQ(engine.GetChannelResult(i), nullptr);
    }
    FftProcessObj16::Buffers in(2);
    in[0] = Noise(64, 1);
    in[1] = Noise(64, 2);
    // One 64-sample block per main channel, the same length as the 64-sample frame, so
    // ProcessFrames has a full frame for each.
    engine.AddSamples(0, in);
    ASSERT_NE(engine.GetChannelInput(1), nullptr);
    EXPECT_EQ(engine.GetChannelInput(1)->GetSize(), 64);
    engine.ProcessFrames();
    EXPECT_EQ(engine.GetChannelSpectrum(0)->GetSize(), 64);
    EXPECT_EQ(engine.GetChannelResult(0)->GetSize(), 64);
}

} // namespace
