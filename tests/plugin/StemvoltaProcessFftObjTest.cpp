#include "plugin/StemvoltaProcessFftObj.h"

#include "plugin/StemResampler.h"

#include "plugin/MaskPredictor.h"
#include "tests/support/AllocCounter.h"
#include "tests/support/ModelFileWriter.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestResources.h"
#include "toolkit/DspUtils.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <array>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <vector>

namespace {

using testmodels::TestResources;

constexpr int kFrame = 2048;
constexpr int kHalf = kFrame / 2;
// Bins from here on have masks of 0 (the mel mapping's fill).
constexpr int kFirstZeroMaskBin = kHalf - 5;

KIT_TypedBuf<ComplexValue> MakeSpectrum() {
    KIT_TypedBuf<ComplexValue> s;
    s.Resize(kFrame);
    for (int i = 0; i < kFrame; ++i) {
        const double a = 1.0 / (1.0 + 0.02 * i);
        s[i] = {a * std::cos(0.37 * i + 0.2), a * std::sin(0.37 * i + 0.2)};
    }
    return s;
}

std::complex<double> Bin(const KIT_TypedBuf<ComplexValue>& s, int i) {
    return {s[i].re, s[i].im};
}

// A predictor whose four masks are the constants m (every bin below the top
// five), a processor reading it, and one frame run through both.
class MaskedFrame {
public:
    explicit MaskedFrame(const std::array<float, 4>& m) {
        for (int k = 0; k < 4; ++k) resources.SetModel(k, testmodels::ConstantMaskModel(m[k]));
        graphics.reset(resources.NewGraphics());
        predictor = std::make_unique<MaskPredictor>(kFrame, graphics.get(), 4, 1, 44100.0);
        processor = std::make_unique<StemvoltaProcessFftObj>(kFrame, predictor.get());
        input = MakeSpectrum();
        MultichannelProcess::SpectrumBufs mains{&input};
        predictor->ProcessSpectrum(mains, nullptr);
    }
    KIT_TypedBuf<ComplexValue> Run() {
        KIT_TypedBuf<ComplexValue> s = MakeSpectrum();
        processor->ProcessSpectrum(&s, nullptr);
        return s;
    }
    void Set(const std::array<double, 4>& gains, const std::array<double, 4>& thresholds,
             double softHard) {
        for (int k = 0; k < 4; ++k) {
            processor->SetStemGain(k, gains[k]);
            processor->SetStemThreshold(k, thresholds[k]);
        }
        processor->SetSoftHard(softHard);
    }

    TestResources resources;
    std::unique_ptr<IGraphics> graphics;
    std::unique_ptr<MaskPredictor> predictor;
    std::unique_ptr<StemvoltaProcessFftObj> processor;
    KIT_TypedBuf<ComplexValue> input;
};

void ExpectConjugateSymmetric(const KIT_TypedBuf<ComplexValue>& s) {
    EXPECT_EQ(0.0, s[kHalf].re);
    EXPECT_EQ(0.0, s[kHalf].im);
    for (int j = 1; j < kHalf; ++j) {
        ASSERT_EQ(s[kHalf - j].re, s[kHalf + j].re) << j;
        ASSERT_EQ(-s[kHalf - j].im, s[kHalf + j].im) << j;
    }
}

TEST(StemvoltaProcessFftObjTest, UnityGainsPassTheFrameUnchanged) {
    MaskedFrame frame({0.1f, 0.2f, 0.3f, 0.4f});
    frame.Set({1, 1, 1, 1}, {0, 0, 0, 0}, 0.0);
    const KIT_TypedBuf<ComplexValue> out = frame.Run();
    ASSERT_EQ(kFrame, out.GetSize());
    for (int i = 0; i < kFirstZeroMaskBin; ++i) {
        ASSERT_NEAR(Bin(frame.input, i).real(), Bin(out, i).real(), 1e-13) << i;
        ASSERT_NEAR(Bin(frame.input, i).imag(), Bin(out, i).imag(), 1e-13) << i;
    }
    for (int i = kFirstZeroMaskBin; i <= kHalf; ++i) EXPECT_EQ(0.0, std::abs(Bin(out, i))) << i;
    ExpectConjugateSymmetric(out);
}

struct BinCase {
    const char* name;
    std::array<float, 4> masks;
    std::array<double, 4> gains;
    std::array<double, 4> thresholds;
    double softHard;
    double factor; // expected output magnitude / input magnitude
};

class StemvoltaMaskTableTest : public ::testing::TestWithParam<BinCase> {};

TEST_P(StemvoltaMaskTableTest, GainFactorAndPhase) {
    const BinCase& c = GetParam();
    MaskedFrame frame(c.masks);
    frame.Set(c.gains, c.thresholds, c.softHard);
    const KIT_TypedBuf<ComplexValue> out = frame.Run();
    for (int i = 0; i < kFirstZeroMaskBin; i += 37) {
        const std::complex<double> in = Bin(frame.input, i);
        const std::complex<double> got = Bin(out, i);
        ASSERT_NEAR(c.factor * std::abs(in), std::abs(got), 1e-12 * (1.0 + c.factor)) << i;
        if (std::abs(got) > 0.0) {
            ASSERT_NEAR(0.0, std::arg(got / in), 1e-12) << i;
        }
    }
    ExpectConjugateSymmetric(out);
}

INSTANTIATE_TEST_SUITE_P(
    HandMadeBins, StemvoltaMaskTableTest,
    ::testing::Values(
        // Masks all 0: nothing to divide by, nothing wins.
        BinCase{"AllZeroSoft", {0, 0, 0, 0}, {1, 1, 1, 1}, {0, 0, 0, 0}, 0.0, 0.0},
        BinCase{"AllZeroHard", {0, 0, 0, 0}, {1, 1, 1, 1}, {0, 0, 0, 0}, 1.0, 0.0},
        // Soft: normalised masks weight the gains: (0.5 * 2 + 1 * 3 + 0.5 * 4) / 2.
        BinCase{"SoftNormalises", {0.5f, 1.0f, 0.5f, 0}, {2, 3, 4, 5}, {0, 0, 0, 0}, 0.0, 3.0},
        // Ties go to the lower stem.
        BinCase{"TieStems0And1", {0.5f, 0.5f, 0, 0}, {2, 3, 1, 1}, {0, 0, 0, 0}, 1.0, 2.0},
        BinCase{"TieStems1And2", {0.1f, 0.6f, 0.6f, 0}, {1, 2, 3, 4}, {0, 0, 0, 0}, 1.0, 2.0},
        BinCase{"HardLargestWins", {0.1f, 0.2f, 0.05f, 0.3f}, {1, 2, 3, 4}, {0, 0, 0, 0}, 1.0, 4.0},
        // m0 below 1e-10 with the others no larger: hard gives 0 despite gain0;
        // soft leaves the tiny sum unnormalised.
        BinCase{"TinyStem0Hard", {5e-11f, 0, 0, 0}, {1, 1, 1, 1}, {0, 0, 0, 0}, 1.0, 0.0},
        BinCase{"TinyStem0Soft", {5e-11f, 0, 0, 0}, {1, 1, 1, 1}, {0, 0, 0, 0}, 0.0, 5e-11},
        // Sensitivity 0 % (threshold 1): only a stem reaching 1 survives, and
        // only when it stays at 1 after normalisation.
        BinCase{"ZeroSensitivityOneStem",
                {1.2f, 0.5f, 0.8f, 0.2f},
                {0.5, 2, 3, 4},
                {1, 1, 1, 1},
                0.0,
                0.5},
        BinCase{"ZeroSensitivityNone",
                {0.9f, 0.5f, 0.8f, 0.2f},
                {0.5, 2, 3, 4},
                {1, 1, 1, 1},
                0.0,
                0.0},
        BinCase{
            "ZeroSensitivityTwoStems", {1.5f, 0, 3.0f, 0}, {1, 1, 1, 1}, {1, 1, 1, 1}, 0.0, 0.0},
        BinCase{"ZeroSensitivityHard",
                {0.9f, 1.1f, 0.8f, 0.2f},
                {0.5, 2, 3, 4},
                {1, 1, 1, 1},
                1.0,
                2.0},
        // A threshold removes stem 0 before the soft normalisation and the
        // hard choice.
        BinCase{"ThresholdRemovesStem0Soft",
                {0.25f, 0.25f, 0.5f, 0},
                {10, 1, 1, 1},
                {0.3, 0, 0, 0},
                0.0,
                1.0},
        BinCase{"ThresholdRemovesStem0Hard",
                {0.6f, 0.25f, 0.5f, 0},
                {10, 2, 3, 1},
                {0.7, 0, 0, 0},
                1.0,
                3.0},
        // softHard 0.5 averages soft (0.25 + 1 + 0.375 + 0.5 = 2.125) and hard (2).
        BinCase{"HalfSoftHalfHard",
                {0.25f, 0.5f, 0.125f, 0.125f},
                {1, 2, 3, 4},
                {0, 0, 0, 0},
                0.5,
                2.0625}),
    [](const ::testing::TestParamInfo<BinCase>& info) { return std::string(info.param.name); });

TEST(StemvoltaProcessFftObjTest, WithoutPredictorTheFrameIsSilent) {
    StemvoltaProcessFftObj processor(kFrame, nullptr);
    for (int k = 0; k < 4; ++k) processor.SetStemGain(k, 1.0);
    KIT_TypedBuf<ComplexValue> s = MakeSpectrum();
    processor.ProcessSpectrum(&s, nullptr);
    EXPECT_TRUE(DspUtils::IsAllZero(s));
}

// Masks that change from bin to bin and take every value the mask paths
// treat apart: negatives, zeros, values below 1e-10, ties between stems,
// values above 1 (quantised so that ties are common) and NaNs, which a
// network fed with NaN input gives.
class VariedMasks : public MaskPredictor::MaskSource {
public:
    void OnInputBlock(int) override {}
    void NextMelMasks(std::array<KIT_TypedBuf<double>, 4>& melMasks) override {
        uint32_t state = 12345;
        for (KIT_TypedBuf<double>& mask : melMasks) {
            mask.Resize(MaskPredictor::kMaskMelBins);
            for (int i = 0; i < mask.GetSize(); ++i) {
                state = state * 1664525u + 1013904223u;
                const int q = static_cast<int>(state >> 28); // 0 .. 15
                mask[i] = q == 15   ? 5e-11
                          : q == 14 ? std::numeric_limits<double>::quiet_NaN()
                                    : (q - 3) / 8.0;
            }
        }
    }
};

struct FusedCase {
    std::array<double, 4> gains;
    std::array<double, 4> thresholds;
    double softHard;
};

// The one-pass ProcessSpectrum, which scales each bin by its real factor,
// against the step-by-step reference through magnitude and phase, over bins
// of every kind (zeros of both signs, the axes, tiny values): equal within
// the rounding of the reference's round trip (whose squared components
// vanish below 1e-154), NaN where it gives NaN.
TEST(StemvoltaProcessFftObjTest, OnePassMatchesTheReference) {
    VariedMasks source;
    MaskPredictor predictor(kFrame, nullptr, 4, 1, 44100.0);
    predictor.SetMaskSource(&source);
    KIT_TypedBuf<ComplexValue> input = MakeSpectrum();
    const ComplexValue special[] = {{0.0, 0.0},  {-0.0, 0.0},  {0.0, -0.0}, {-0.0, -0.0},
                                    {-1.0, 0.0}, {-1.0, -0.0}, {0.0, 2.0},  {1e-300, -1e-300}};
    for (size_t k = 0; k < std::size(special); ++k) input[static_cast<int>(k) * 97] = special[k];
    MultichannelProcess::SpectrumBufs mains{&input};
    predictor.ProcessSpectrum(mains, nullptr);

    const FusedCase cases[] = {
        {{1, 1, 1, 1}, {0, 0, 0, 0}, 0.0},
        {{2, 0.5, 3.981, 0}, {0.3, 0, 0.6, 0.1}, 0.25},
        {{1e-6, 1, 2, 4}, {1, 1, 1, 1}, 1.0},
        {{0.7, 1.3, 0.2, 9}, {0, 0.5, 0, 0.125}, 0.5},
    };
    for (bool withPredictor : {true, false})
        for (const FusedCase& c : cases) {
            StemvoltaProcessFftObj fast(kFrame, withPredictor ? &predictor : nullptr);
            StemvoltaProcessFftObj reference(kFrame, withPredictor ? &predictor : nullptr);
            for (StemvoltaProcessFftObj* p : {&fast, &reference}) {
                for (int k = 0; k < 4; ++k) {
                    p->SetStemGain(k, c.gains[k]);
                    p->SetStemThreshold(k, c.thresholds[k]);
                }
                p->SetSoftHard(c.softHard);
            }
            KIT_TypedBuf<ComplexValue> got, want;
            got.CopyFrom(input);
            want.CopyFrom(input);
            fast.ProcessSpectrum(&got, nullptr);
            reference.ProcessSpectrumReference(&want);
            ASSERT_EQ(got.GetSize(), want.GetSize());
            for (int i = 0; i < kFrame; ++i) {
                const double size = std::hypot(want[i].re, want[i].im);
                for (const auto& [g, w] :
                     {std::pair{got[i].re, want[i].re}, std::pair{got[i].im, want[i].im}}) {
                    if (std::isnan(w)) {
                        ASSERT_TRUE(std::isnan(g)) << "bin " << i;
                        continue;
                    }
                    ASSERT_NEAR(w, g, 1e-15 * size + 1e-150)
                        << "bin " << i << " softHard " << c.softHard << " predictor "
                        << withPredictor;
                }
            }
        }
}

struct HopCase {
    double rate;
    int minHop, maxHop;
};

class StemvoltaOutputHopTest : public ::testing::TestWithParam<HopCase> {};

// Each 512-sample hop becomes 512 * rate / 44100 host samples, the fraction
// carried on, so the host-rate stream keeps pace with the STFT, behind it by
// no more than the converter's look-ahead (half its sinc and two frames at
// 44100 Hz). Prepared for the hop size, the conversion allocates nothing from
// the first hop on.
TEST_P(StemvoltaOutputHopTest, HopsTrackTheHostRate) {
    const HopCase c = GetParam();
    StemvoltaProcessFftObj processor(kFrame, nullptr);
    processor.Reset(kFrame, 4, 1, 44100.0);
    processor.SetHostSampleRate(c.rate);
    // The engine reserves its hop buffer for the size announced here.
    const int most = processor.PrepareHops(512);
    ASSERT_GE(most, c.maxHop);
    KIT_TypedBuf<double> hop;
    hop.Resize(most, false);
    const double lookAhead = (StemSincTaps(44100.0, c.rate) / 2 + 2) * c.rate / 44100.0;
    testsupport::AllocCounter counter;
    long total = 0;
    for (int h = 0; h < 2000; ++h) {
        hop.Resize(512, false);
        for (int i = 0; i < 512; ++i) hop[i] = std::sin(0.01 * (h * 512 + i));
        processor.ProcessOutputHop(&hop);
        total += hop.GetSize();
        if (h > 0) {
            ASSERT_GE(hop.GetSize(), c.minHop) << h;
            ASSERT_LE(hop.GetSize(), c.maxHop) << h;
        }
        const double ideal = (h + 1) * 512.0 * c.rate / 44100.0;
        ASSERT_LE(total, ideal + 2.0) << h;
        ASSERT_GE(total, ideal - lookAhead - 2.0) << h;
    }
    EXPECT_EQ(0, counter.Count());
}

INSTANTIATE_TEST_SUITE_P(Rates, StemvoltaOutputHopTest,
                         ::testing::Values(HopCase{48000.0, 557, 558}, HopCase{22050.0, 256, 256},
                                           HopCase{32000.0, 371, 372}, HopCase{96000.0, 1114, 1115},
                                           HopCase{192000.0, 2229, 2230}));

TEST(StemvoltaProcessFftObjTest, EngineResetRunsAtTheStftRateUntilTheHostRateIsSet) {
    StemvoltaProcessFftObj processor(kFrame, nullptr);
    processor.SetHostSampleRate(48000.0);
    processor.Reset(kFrame, 4, 1, 44100.0);
    EXPECT_EQ(44100.0, processor.GetHostSampleRate());
    KIT_TypedBuf<double> hop;
    hop.Resize(512);
    for (int i = 0; i < 512; ++i) hop[i] = i;
    processor.ProcessOutputHop(&hop);
    ASSERT_EQ(512, hop.GetSize());
    for (int i = 0; i < 512; ++i) EXPECT_EQ(i, hop[i]);
    // Converted again: a new stream's first hop, short of 557 samples by the
    // converter's look-ahead.
    processor.SetHostSampleRate(48000.0);
    processor.ProcessOutputHop(&hop);
    EXPECT_GT(hop.GetSize(), 512);
    EXPECT_LE(hop.GetSize(), 557);
}

TEST(StemvoltaProcessFftObjTest, FramesAndHopsAllocateNothing) {
    MaskedFrame frame({0.1f, 0.2f, 0.3f, 0.4f});
    frame.Set({1, 0.5, 2, 1}, {0.1, 0, 0, 0.2}, 0.3);
    frame.processor->SetHostSampleRate(48000.0);
    KIT_TypedBuf<ComplexValue> s = MakeSpectrum();
    KIT_TypedBuf<double> hop;
    const auto run = [&] {
        frame.processor->ProcessSpectrum(&s, nullptr);
        hop.Resize(512, false);
        for (int i = 0; i < 512; ++i) hop[i] = std::sin(0.1 * i);
        frame.processor->ProcessOutputHop(&hop);
    };
    run();
    run();
    testsupport::AllocCounter counter;
    for (int f = 0; f < 20; ++f) run();
    EXPECT_EQ(0, counter.Count());
}

} // namespace

TEST(StemvoltaProcessFftObjTest, MelRoundTripKeepsPhasesAndAFlatSpectrum) {
    // A flat magnitude is flat on the mel scale too: it comes back as it was,
    // but for the top bins the inverse mapping fills with 0.
    KIT_TypedBuf<ComplexValue> s = MakeSpectrum();
    for (int i = 0; i < kFrame; ++i) {
        const double phase = std::arg(Bin(s, i));
        s[i] = {2.0 * std::cos(phase), 2.0 * std::sin(phase)};
    }
    KIT_TypedBuf<ComplexValue> in;
    in.CopyFrom(s);
    StemvoltaProcessFftObj::MelRoundTrip(s);
    ASSERT_EQ(kFrame, s.GetSize());
    for (int i = 1; i < kFirstZeroMaskBin; ++i) {
        ASSERT_NEAR(2.0, std::abs(Bin(s, i)), 1e-9) << i;
        ASSERT_NEAR(0.0, std::arg(Bin(s, i) / Bin(in, i)), 1e-12) << i;
    }
    for (int i = kFirstZeroMaskBin; i <= kHalf; ++i) EXPECT_EQ(0.0, std::abs(Bin(s, i))) << i;
    ExpectConjugateSymmetric(s);

    // A half that the mel frame cannot hold a whole quarter of stays as it is.
    KIT_TypedBuf<ComplexValue> odd;
    odd.Resize(10);
    for (int i = 0; i < 10; ++i) odd[i] = {1.0 + i, -0.5 * i};
    KIT_TypedBuf<ComplexValue> oddIn;
    oddIn.CopyFrom(odd);
    StemvoltaProcessFftObj::MelRoundTrip(odd);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Bin(oddIn, i), Bin(odd, i)) << i;
}

TEST(StemvoltaProcessFftObjTest, DebugCollectsMagnitudesAndNormalisedMasks) {
    MaskedFrame frame({0.1f, 0.1f, 0.2f, 0.1f});
    frame.Set({1, 0.5, 0.25, 2}, {0, 0, 0, 0}, 0.3);
    const KIT_TypedBuf<ComplexValue> plain = frame.Run();
    EXPECT_EQ(nullptr, frame.processor->GetDebugSpectrogram(0));

    frame.processor->SetDebug(true);
    const KIT_TypedBuf<ComplexValue> debugged = frame.Run();
    // Debugging changes how the frame is computed, not what comes out.
    for (int i = 0; i < kFrame; ++i) {
        ASSERT_NEAR(plain[i].re, debugged[i].re, 1e-12) << i;
        ASSERT_NEAR(plain[i].im, debugged[i].im, 1e-12) << i;
    }
    const float mask[4] = {0.2f, 0.2f, 0.4f, 0.2f}; // the masks over their sum 0.5
    for (int k = 0; k <= 4; ++k) {
        const DbgSpectrogram* spectrogram = frame.processor->GetDebugSpectrogram(k);
        ASSERT_NE(nullptr, spectrogram) << k;
        ASSERT_EQ(1, spectrogram->GetNumColumns()) << k;
        KIT_TypedBuf<double> column;
        ASSERT_TRUE(spectrogram->GetLine(0, &column));
        ASSERT_EQ(kHalf, column.GetSize());
        if (k == 0) continue; // the magnitudes, in dB
        for (int i = 0; i < kFirstZeroMaskBin; i += 41)
            ASSERT_NEAR(mask[k - 1], column[i], 1e-6) << k << " " << i;
    }
    frame.processor->SetDebug(false);
    EXPECT_EQ(nullptr, frame.processor->GetDebugSpectrogram(0));
}

TEST(StemvoltaProcessFftObjTest, DebugPicturesAreWrittenAtTheCountedCall) {
    testsupport::TempFolder homeFolder("stemvolta-pred");
    ASSERT_TRUE(homeFolder.Ok());
    const std::string home = homeFolder.Path();
    const std::string folder = home + "/Documents/CorvenaAudio-Debug";
    ASSERT_EQ(0, mkdir((home + "/Documents").c_str(), 0700));
    ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    ::setenv("HOME", home.c_str(), 1);

    MaskedFrame frame({0.1f, 0.2f, 0.3f, 0.4f});
    frame.processor->SetDebug(true);
    KIT_TypedBuf<double> magnitude, out;
    magnitude.Resize(kHalf);
    for (int i = 0; i < kHalf; ++i) magnitude[i] = 0.5;
    const char* const names[] = {"pred-mix.ppm", "pred-source0.ppm", "pred-source1.ppm",
                                 "pred-source2.ppm", "pred-source3.ppm"};
    auto written = [&](const char* name) { return std::ifstream(folder + "/" + name).good(); };
    while (StemvoltaProcessFftObj::GetDebugCallCount() <
           StemvoltaProcessFftObj::kDebugImageCall - 1)
        frame.processor->ComputeMasksSoft(magnitude, out);
    for (const char* name : names) EXPECT_FALSE(written(name)) << name;
    frame.processor->ComputeMasksSoft(magnitude, out);
    for (const char* name : names) EXPECT_TRUE(written(name)) << name;

    if (oldHome)
        ::setenv("HOME", savedHome.c_str(), 1);
    else
        ::unsetenv("HOME");
}
