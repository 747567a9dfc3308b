// At its neutral setting (levels 0 dB, soft, sensitivities 100 %), where the
// soft masks sum to one, the plug-in passes the mix through at every host
// rate: single tones keep their level, the rate converters add no audible
// alias or image, and an impulse comes out exactly the reported latency
// later, whatever the host's block size.
#include "plugin/Stemvolta.h"

#include "tests/support/ModelFileWriter.h"
#include "tests/support/StemvoltaTestHost.h"
#include "tests/support/TestResources.h"
#include "toolkit/Fft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using testmodels::HostBlock;
using testmodels::TestResources;
using testmodels::TestStemvolta;

constexpr double kPi = 3.14159265358979323846;
constexpr double kHostRates[] = {22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0};

// Masks of 0.25 per stem: normalised, they sum to one in every bin.
std::unique_ptr<TestStemvolta> MakeNeutralPlug(TestResources& resources, double rate, int block) {
    for (int k = 0; k < 4; ++k) resources.SetModel(k, testmodels::ConstantMaskModel(0.25f));
    auto plug = std::make_unique<TestStemvolta>(resources.NewGraphics());
    plug->Start(rate, block, 2);
    return plug;
}

// Power spectrum of n samples (a power of two) under a Kaiser window of beta
// 20, whose sidelobes lie near -150 dB; bins 0 .. n/2 in natural order.
class KaiserSpectrum {
public:
    static constexpr int kSize = 32768;
    static constexpr double kBeta = 20.0;
    // Bins on each side of a tone's peak that hold its main lobe (the lobe's
    // half-width is sqrt(1 + (beta / pi)^2) = 6.4 bins).
    static constexpr int kLobe = 8;

    KaiserSpectrum() : mWindow(kSize), mBins(kSize) {
        for (int i = 0; i < kSize; ++i) {
            const double r = 2.0 * i / (kSize - 1) - 1.0;
            mWindow[i] = BesselI0(kBeta * std::sqrt(std::max(0.0, 1.0 - r * r))) / BesselI0(kBeta);
        }
    }

    // Power of bins 0 .. kSize / 2 of samples[0 .. kSize).
    std::vector<double> Power(const double* samples) {
        for (int i = 0; i < kSize; ++i) mBins[i] = {samples[i] * mWindow[i], 0.0};
        FftComplex(mBins.data(), kSize, 0);
        std::vector<double> power(kSize / 2 + 1);
        for (int k = 0; k <= kSize / 2; ++k) {
            const ComplexValue c = mBins[FftPermuteIndex(kSize, k)];
            power[k] = c.re * c.re + c.im * c.im;
        }
        return power;
    }

    // Power of the lobe centred on bin k (clipped to the spectrum).
    static double Lobe(const std::vector<double>& power, int k) {
        double sum = 0.0;
        const int last = static_cast<int>(power.size()) - 1;
        for (int j = std::max(0, k - kLobe); j <= std::min(last, k + kLobe); ++j) sum += power[j];
        return sum;
    }

    // The strongest lobe whose centre lies more than two lobes from bin k.
    static double StrongestOtherLobe(const std::vector<double>& power, int k) {
        double strongest = 0.0;
        for (int c = 0; c < static_cast<int>(power.size()); ++c)
            if (std::abs(c - k) > 2 * kLobe) strongest = std::max(strongest, Lobe(power, c));
        return strongest;
    }

private:
    static double BesselI0(double x) {
        double sum = 1.0, term = 1.0;
        for (int m = 1; m < 200 && term > 1e-17 * sum; ++m) {
            term *= (x / (2.0 * m)) * (x / (2.0 * m));
            sum += term;
        }
        return sum;
    }

    std::vector<double> mWindow;
    std::vector<ComplexValue> mBins;
};

struct ToneResult {
    double gainDb; // the tone's lobe, output over input
    double spurDb; // the strongest other lobe over the tone's
};

// One tone of frequency hz through the neutral plug-in at rate; measured on
// a settled stretch of the output against the same stretch of the input.
ToneResult MeasureTone(double rate, double hz, KaiserSpectrum& spectrum) {
    TestResources resources;
    constexpr int kBlock = 512;
    auto plug = MakeNeutralPlug(resources, rate, kBlock);
    const int latency = plug->GetLatency();
    // Past the fade-in, the converters' start and the first frames.
    const long settled = latency + static_cast<long>(std::ceil(3 * 2048 * rate / 44100.0));
    const long total = settled + KaiserSpectrum::kSize;
    const auto tone = [&](long t) { return 0.5 * std::sin(2 * kPi * hz * t / rate); };

    HostBlock host(2, kBlock);
    std::vector<double> in, out;
    for (long t = 0; t < total; t += kBlock) {
        for (int i = 0; i < kBlock; ++i) host.in[0][i] = host.in[1][i] = tone(t + i);
        host.Process(*plug);
        out.insert(out.end(), host.out[0].begin(), host.out[0].end());
    }
    for (long t = settled - latency; t < total - latency; ++t) in.push_back(tone(t));

    const std::vector<double> inPower = spectrum.Power(in.data());
    const std::vector<double> outPower = spectrum.Power(out.data() + settled);
    const int bin = static_cast<int>(std::lround(hz / rate * KaiserSpectrum::kSize));
    const double toneIn = KaiserSpectrum::Lobe(inPower, bin);
    const double toneOut = KaiserSpectrum::Lobe(outPower, bin);
    const double spur = KaiserSpectrum::StrongestOtherLobe(outPower, bin);
    return {10 * std::log10(toneOut / toneIn), 10 * std::log10(spur / toneOut + 1e-300)};
}

class StemvoltaToneSweepTest : public ::testing::TestWithParam<double> {};

// Tones up to 18 kHz, and up to 0.8 of the host's Nyquist frequency where
// that is lower: each within 0.5 dB of its input level, every alias and image
// at least 80 dB below it.
TEST_P(StemvoltaToneSweepTest, TonesPassAtFullLevelWithoutSpurs) {
    const double rate = GetParam();
    FftInit();
    KaiserSpectrum spectrum;
    const double top = std::min(18000.0, 0.8 * rate / 2);
    std::vector<double> tones;
    for (double hz : {1000.0, 5000.0, 10000.0, 12000.0, 15000.0, 18000.0})
        if (hz < top) tones.push_back(hz);
    tones.push_back(top);
    for (double hz : tones) {
        const ToneResult r = MeasureTone(rate, hz, spectrum);
        SCOPED_TRACE(std::to_string(static_cast<int>(hz)) + " Hz: gain " +
                     std::to_string(r.gainDb) + " dB, strongest spur " + std::to_string(r.spurDb) +
                     " dB");
        EXPECT_LT(std::fabs(r.gainDb), 0.5);
        EXPECT_LT(r.spurDb, -80.0);
    }
}

INSTANTIATE_TEST_SUITE_P(HostRates, StemvoltaToneSweepTest, ::testing::ValuesIn(kHostRates),
                         [](const ::testing::TestParamInfo<double>& info) {
                             return std::to_string(static_cast<int>(info.param)) + "Hz";
                         });

struct ImpulseCase {
    double rate;
    int block;
};

class StemvoltaImpulseTest : public ::testing::TestWithParam<ImpulseCase> {};

// A click band-limited to the chain's pass band: a windowed sinc of peak 1,
// centred on offset 0, 0 beyond halfWidth samples.
double Click(long offset, double cutoff, double rate, long halfWidth) {
    if (offset < -halfWidth || offset > halfWidth) return 0.0;
    const double w = kPi * (offset + halfWidth) / halfWidth; // 0 .. 2 pi
    const double window =
        0.35875 - 0.48829 * std::cos(w) + 0.14128 * std::cos(2 * w) - 0.01168 * std::cos(3 * w);
    const double z = 2 * kPi * cutoff * offset / rate;
    return window * (offset == 0 ? 1.0 : std::sin(z) / z);
}

// Clicks a few frames apart, the first one after the start's fade-in: each
// comes out whole exactly the reported latency later, in every block size (a
// delay off by a tenth of a sample would show as an error of several
// percent); the converters' look-ahead never runs the output dry, which
// would push the later clicks back.
TEST_P(StemvoltaImpulseTest, EveryClickComesOutAfterTheReportedLatency) {
    const ImpulseCase c = GetParam();
    TestResources resources;
    auto plug = MakeNeutralPlug(resources, c.rate, c.block);
    const long latency = plug->GetLatency();
    const double cutoff = std::min(15000.0, 0.3 * c.rate);
    const long halfWidth = static_cast<long>(std::ceil(c.rate / 1000.0));
    const long spacing = static_cast<long>(std::ceil(2.5 * 2048 * c.rate / 44100.0));
    const long first = std::max<long>(c.block, spacing);
    constexpr int kClicks = 3;
    const long total = first + kClicks * spacing + latency;
    // A faint offset keeps the chain running between the clicks: silence
    // would bypass it, and the click ending the silence would enter faded in.
    constexpr double kOffset = 1e-9;
    const auto input = [&](long t) {
        const long s = t - first;
        const long nearest =
            s < 0 ? s : s - std::lround(static_cast<double>(s) / spacing) * spacing;
        return Click(nearest, cutoff, c.rate, halfWidth) + kOffset;
    };

    HostBlock host(2, c.block);
    std::vector<double> out;
    for (long t = 0; t < total; t += c.block) {
        for (int i = 0; i < c.block; ++i) host.in[0][i] = host.in[1][i] = input(t + i);
        host.Process(*plug);
        out.insert(out.end(), host.out[0].begin(), host.out[0].end());
    }
    for (long t = 0; t < latency; ++t) ASSERT_EQ(0.0, out[t]) << t;
    for (int k = 0; k < kClicks; ++k) {
        const long centre = first + k * spacing;
        double worst = 0.0;
        for (long t = centre - 2 * halfWidth; t <= centre + 2 * halfWidth; ++t)
            worst = std::max(worst, std::fabs(out[t + latency] - input(t)));
        EXPECT_LT(worst, 1e-3) << "click " << k;
    }
}

std::vector<ImpulseCase> ImpulseCases() {
    // 1, 2, 3, small primes, powers of two with their neighbours, 4096.
    const int blocks[] = {1,   2,   3,   7,    13,   63,   64,   65,   127, 441,
                          511, 512, 513, 1024, 2047, 2048, 2049, 4095, 4096};
    std::vector<ImpulseCase> cases;
    for (double rate : kHostRates)
        for (int block : blocks) cases.push_back({rate, block});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(RatesAndBlocks, StemvoltaImpulseTest, ::testing::ValuesIn(ImpulseCases()),
                         [](const ::testing::TestParamInfo<ImpulseCase>& info) {
                             return std::to_string(static_cast<int>(info.param.rate)) + "Hz_" +
                                    std::to_string(info.param.block);
                         });

} // namespace
