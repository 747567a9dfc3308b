/*
 * Checks MaskPredictor's spectrum path against the toolkit's own conversions: the channel-zero
 * half spectrum becomes a mel frame, four such frames form a history fed to one model per stem,
 * and each model output is expanded into a linear-bin mask. Models are files written into a
 * resources folder, which MakePredictor hands to a new predictor through a graphics object, so
 * SetModel must come before MakePredictor. Further tests cover failed or missing models, history
 * kept across resets, and frames that allocate nothing and start no thread.
 */
#include "plugin/MaskPredictor.h"

#include "tests/support/AllocCounter.h"
#include "tests/support/ModelFileWriter.h"
#include "tests/support/TestResources.h"
#include "toolkit/DspUtils.h"
#include "toolkit/DspUtilsScale.h"
#include "toolkit/DspUtilsSpectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using testmodels::ModelFileWriter;
using testmodels::TestResources;

constexpr int kFrame = 2048;
constexpr int kHalf = kFrame / 2;
// 256 mel values per frame: the size of each history entry and of the model output read; 4 * kMel
// = 1024 is the flattened model input.
constexpr int kMel = kFrame / 8;

// A 2048-bin spectrum whose first half is made from seed; bins past the half
// are junk that the predictor must not read.
KIT_TypedBuf<ComplexValue> MakeSpectrum(double seed) {
    KIT_TypedBuf<ComplexValue> s;
    s.Resize(kFrame);
    for (int i = 0; i < kFrame; ++i) {
        // Amplitude scales with seed and falls with the bin, so each seed gives a different mel
        // frame; e.g. seed 2 at bin 0 gives 2 * (1 + 0) / 1 = 2.
        const double a = seed * (1.0 + 0.5 * std::sin(0.013 * i * seed)) / (1.0 + 0.01 * i);
        s[i] = {a * std::cos(0.7 * i), a * std::sin(0.3 * i + seed)};
        // The upper half holds a large constant, so any read past kHalf would change the mel
        // frames and masks the tests compare.
        if (i >= kHalf) s[i] = {1e3, -1e3};
    }
    return s;
}

// The predictor's expansion of a model output, composed from the toolkit's
// own conversions: first 256 values clipped at 0, resized to 1024, mapped back
// to linear bins, clipped again.
KIT_TypedBuf<double> ExpandOutput(const std::vector<float>& output) {
    KIT_TypedBuf<double> mask, linear;
    mask.Resize(kMel);
    // Only the first kMel values are read, so the extra values of a longer output never reach the
    // mask; negatives become 0.
    for (int i = 0; i < kMel; ++i) mask[i] = std::max(0.0, static_cast<double>(output[i]));
    DspUtils::ResizeLinear(mask, kHalf);
    // Given the predictor's own bin width, so this reference lands on the same bins as the
    // predictor's expansion.
    DspUtils::MelToLinear(linear, mask, MaskPredictor::kHzPerBin, 0.0);
    DspUtils::ClipMin(linear, 0.0);
    return linear;
}

// The newest mel frame for a spectrum, as the toolkit computes it.
KIT_TypedBuf<double> MelFrameOf(const KIT_TypedBuf<ComplexValue>& spectrum) {
    KIT_TypedBuf<ComplexValue> half;
    // Only the first kHalf bins are taken, matching what the predictor is allowed to read.
    half.Set(spectrum.Get(), kHalf);
    KIT_TypedBuf<double> magns, mel;
    DspUtils::ComplexToMagn(magns, half);
    // Uses the predictor's own downsampling, so the expected history entries can be compared bit
    // for bit.
    MaskPredictor::DownsampleSpectrum(magns, mel);
    return mel;
}

std::vector<float> AsFloats(const KIT_TypedBuf<double>& frame) {
    // Model inputs are float, so a frame copied through a model must go through the same narrowing
    // before expansion.
    std::vector<float> v(frame.GetSize());
    for (int i = 0; i < frame.GetSize(); ++i) v[i] = static_cast<float>(frame[i]);
    return v;
}

void ExpectBuffersEqual(const KIT_TypedBuf<double>& expected, const KIT_TypedBuf<double>& actual,
                        const char* what) {
    // Exact comparison, no tolerance: the references are built from the same toolkit calls as the
    // predictor's.
    ASSERT_EQ(expected.GetSize(), actual.GetSize()) << what;
    for (int i = 0; i < expected.GetSize(); ++i)
        ASSERT_EQ(expected[i], actual[i]) << what << " bin " << i;
}

void RunFrame(MaskPredictor& predictor, KIT_TypedBuf<ComplexValue>& left,
              KIT_TypedBuf<ComplexValue>* right = nullptr) {
    // Channel 0 is always first; a right channel, when given, is second, which lets a test show it
    // is ignored.
    MultichannelProcess::SpectrumBufs mains{&left};
    if (right) mains.push_back(right);
    predictor.ProcessSpectrum(mains, nullptr);
}

class MaskPredictorTest : public ::testing::Test {
protected:
    // Every test needs the resources folder; failing here stops the test before any model is
    // written.
    void SetUp() override { ASSERT_TRUE(resources.Ok()); }
    std::unique_ptr<MaskPredictor> MakePredictor() {
        // A fresh graphics object per predictor, so models written by SetModel after an earlier
        // MakePredictor are picked up by the next one.
        graphics.reset(resources.NewGraphics());
        // Frame size 2048, four stems (masks 0 to 3) and a 44100 Hz stream rate, matching kFrame
        // and the tests' stem loops.
        return std::make_unique<MaskPredictor>(kFrame, graphics.get(), 4, 1, 44100.0);
    }
    TestResources resources;
    std::unique_ptr<IGraphics> graphics;
};

TEST_F(MaskPredictorTest, MasksAreTheExpandedModelOutputs) {
    // Outputs with negative values (clipped) and more than 256 values (the
    // rest is ignored), one shape per stem.
    std::vector<std::vector<float>> outputs(4, std::vector<float>(300));
    // Each stem gets its own offset and frequency, so a mask in the wrong stem fails the
    // comparison; e.g. stem 3 at i = 0 is 0.9, stem 0 at i = 0 is 0.
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 300; ++i)
            outputs[k][i] = static_cast<float>(0.3 * k + 0.6 * std::sin(0.05 * i * (k + 1)));
    for (int k = 0; k < 4; ++k)
        ASSERT_TRUE(resources.SetModel(k, testmodels::ConstantModel(outputs[k])));
    auto predictor = MakePredictor();

    KIT_TypedBuf<ComplexValue> spectrum = MakeSpectrum(1.0);
    RunFrame(*predictor, spectrum);
    for (int k = 0; k < 4; ++k) {
        ASSERT_TRUE(predictor->HasModel(k));
        const KIT_TypedBuf<double>& mask = predictor->GetMaskBuf(k);
        ExpectBuffersEqual(ExpandOutput(outputs[k]), mask, "mask");
        // The top five linear bins are zero in the expansion itself, whatever the output values.
        for (int i = kHalf - 5; i < kHalf; ++i) EXPECT_EQ(0.0, mask[i]) << "stem " << k;
        for (int i = 0; i < kHalf; ++i) ASSERT_GE(mask[i], 0.0);
    }
}

TEST_F(MaskPredictorTest, ConstantOutputGivesAFlatMaskWithAZeroTop) {
    ASSERT_TRUE(resources.SetModel(0, testmodels::ConstantModel(std::vector<float>(kMel, 0.75f))));
    auto predictor = MakePredictor();
    KIT_TypedBuf<ComplexValue> spectrum = MakeSpectrum(2.0);
    RunFrame(*predictor, spectrum);
    const KIT_TypedBuf<double>& mask = predictor->GetMaskBuf(0);
    ASSERT_EQ(kHalf, mask.GetSize());
    // A constant survives the resize and the mel-to-linear map up to rounding, hence the 1e-12
    // tolerance below the top five bins.
    for (int i = 0; i < kHalf - 5; ++i) ASSERT_NEAR(0.75, mask[i], 1e-12) << i;
    for (int i = kHalf - 5; i < kHalf; ++i) EXPECT_EQ(0.0, mask[i]);
}

// The model input is the history flattened oldest first; a tensor that held
// it before takes the next one in its own block.
TEST_F(MaskPredictorTest, FlattenHistoryIsTheFourMelFramesOldestFirst) {
    auto predictor = MakePredictor();
    std::vector<KIT_TypedBuf<double>> frames;
    nn::Tensor input;
    for (int f = 0; f < 6; ++f) {
        KIT_TypedBuf<ComplexValue> spectrum = MakeSpectrum(1.0 + f);
        RunFrame(*predictor, spectrum);
        frames.push_back(MelFrameOf(spectrum));
        // The counter starts after the frame ran, so only FlattenHistory's own allocations are
        // counted.
        testsupport::AllocCounter counter;
        predictor->FlattenHistory(input);
        // The first call may size the tensor; later calls must reuse its storage.
        if (f > 0) {
            EXPECT_EQ(0, counter.Count()) << "frame " << f;
        }
        ASSERT_EQ(static_cast<size_t>(4 * kMel), input.size());
        for (int age = 0; age < 4; ++age) {
            // Age 0 is the oldest: after frame f the history holds frames f-3 to f, e.g. at f = 1
            // ages 0 and 1 are zeros (frames -2 and -1) and age 3 is frame 1.
            const int frame = f - 3 + age; // before the first frame: zeros
            for (int i = 0; i < kMel; ++i) {
                const float expected = frame < 0 ? 0.0f : static_cast<float>(frames[frame][i]);
                // Entry age sits at offset age * 256 in the 1024-value input.
                ASSERT_EQ(expected, input[static_cast<size_t>(age) * kMel + i])
                    << "frame " << f << " age " << age << " bin " << i;
            }
        }
    }
}

TEST_F(MaskPredictorTest, MelFrameComesFromChannelZeroMagnitudes) {
    // Stem 0 copies the newest frame, stem 1 the oldest.
    ASSERT_TRUE(resources.SetModel(0, testmodels::CopyInputsModel(4 * kMel, kMel, 3 * kMel)));
    ASSERT_TRUE(resources.SetModel(1, testmodels::CopyInputsModel(4 * kMel, kMel, 0)));
    auto predictor = MakePredictor();

    std::vector<KIT_TypedBuf<double>> frames;
    for (int f = 0; f < 5; ++f) {
        KIT_TypedBuf<ComplexValue> spectrum = MakeSpectrum(1.0 + f);
        RunFrame(*predictor, spectrum);
        frames.push_back(MelFrameOf(spectrum));

        const KIT_TypedBuf<double>& newest = predictor->GetHistoryEntry(3);
        ExpectBuffersEqual(frames.back(), newest, "newest history entry");
        // Mel bin 0 equals the magnitude of spectrum bin 0, tying the mel frame to channel-zero
        // magnitudes.
        EXPECT_DOUBLE_EQ(std::hypot(spectrum[0].re, spectrum[0].im), newest[0]);
        // Stem 0 copies the newest entry, so its mask is that frame's expansion after float
        // narrowing.
        ExpectBuffersEqual(ExpandOutput(AsFloats(frames.back())), predictor->GetMaskBuf(0),
                           "mask of the newest frame");
        // The oldest entry is zeros until four frames have run.
        if (f < 3) {
            // Before four frames the oldest slot still holds zeros, and a zero output expands to a
            // zero mask.
            EXPECT_TRUE(DspUtils::IsAllZero(predictor->GetHistoryEntry(0)));
            EXPECT_TRUE(DspUtils::IsAllZero(predictor->GetMaskBuf(1)));
        } else {
            ExpectBuffersEqual(frames[f - 3], predictor->GetHistoryEntry(0), "oldest entry");
            ExpectBuffersEqual(ExpandOutput(AsFloats(frames[f - 3])), predictor->GetMaskBuf(1),
                               "mask of the oldest frame");
        }
    }
}

TEST_F(MaskPredictorTest, HistorySurvivesResets) {
    auto predictor = MakePredictor();
    std::vector<KIT_TypedBuf<double>> frames;
    for (int f = 0; f < 4; ++f) {
        KIT_TypedBuf<ComplexValue> spectrum = MakeSpectrum(1.0 + f);
        RunFrame(*predictor, spectrum);
        frames.push_back(MelFrameOf(spectrum));
    }
    predictor->Reset();
    // Both Reset overloads and a rate change keep the four mel frames.
    predictor->Reset(kFrame, 4, 1, 44100.0);
    predictor->SetHostSampleRate(48000.0);
    for (int age = 0; age < 4; ++age)
        ExpectBuffersEqual(frames[age], predictor->GetHistoryEntry(age), "history after reset");

    KIT_TypedBuf<ComplexValue> spectrum = MakeSpectrum(9.0);
    RunFrame(*predictor, spectrum);
    // One more frame shifts the history by one: frame 0 drops out and frame 1 becomes the oldest.
    ExpectBuffersEqual(frames[1], predictor->GetHistoryEntry(0), "oldest after the next frame");
    ExpectBuffersEqual(MelFrameOf(spectrum), predictor->GetHistoryEntry(3), "newest");
}

TEST_F(MaskPredictorTest, OnlyChannelZeroFeedsTheMasks) {
    for (int k = 0; k < 4; ++k)
        ASSERT_TRUE(resources.SetModel(k, testmodels::CopyInputsModel(4 * kMel, kMel, k * kMel)));
    auto stereo = MakePredictor();
    auto mono = MakePredictor();
    for (int f = 0; f < 6; ++f) {
        KIT_TypedBuf<ComplexValue> left = MakeSpectrum(1.0 + f);
        // The right spectrum differs from the left at every frame, so any use of it would change
        // the stereo masks.
        KIT_TypedBuf<ComplexValue> right = MakeSpectrum(7.5 - f);
        KIT_TypedBuf<ComplexValue> leftAlone = MakeSpectrum(1.0 + f);
        RunFrame(*stereo, left, &right);
        RunFrame(*mono, leftAlone);
        for (int k = 0; k < 4; ++k)
            ExpectBuffersEqual(mono->GetMaskBuf(k), stereo->GetMaskBuf(k), "stereo vs left");
    }
}

TEST_F(MaskPredictorTest, FailedModelsGiveZeroMasksAndTheOthersWork) {
    const std::vector<float> ones(kMel, 1.0f);
    ASSERT_TRUE(resources.SetModel(0, testmodels::ConstantModel(ones)));
    // Stem 1: no file. Stem 2: unparsable. Stem 3: an output of 100 values.
    ASSERT_TRUE(resources.SetCorruptModel(2));
    // 100 values is fewer than kMel: the stem counts as loaded, yet its mask stays zero.
    ASSERT_TRUE(resources.SetModel(3, testmodels::CopyInputsModel(4 * kMel, 100, 0)));
    auto predictor = MakePredictor();
    EXPECT_TRUE(predictor->HasModel(0));
    EXPECT_FALSE(predictor->HasModel(1));
    EXPECT_FALSE(predictor->HasModel(2));
    EXPECT_TRUE(predictor->HasModel(3));

    for (int f = 0; f < 3; ++f) {
        KIT_TypedBuf<ComplexValue> spectrum = MakeSpectrum(1.0 + f);
        RunFrame(*predictor, spectrum);
    }
    ExpectBuffersEqual(ExpandOutput(ones), predictor->GetMaskBuf(0), "working stem");
    for (int k = 1; k < 4; ++k) {
        // Failed stems still get kHalf-bin masks, filled with zeros rather than left empty.
        EXPECT_EQ(kHalf, predictor->GetMaskBuf(k).GetSize());
        EXPECT_TRUE(DspUtils::IsAllZero(predictor->GetMaskBuf(k))) << "stem " << k;
    }

    // No resources at all: every mask stays zero.
    MaskPredictor bare(kFrame, nullptr, 4, 1, 44100.0);
    KIT_TypedBuf<ComplexValue> spectrum = MakeSpectrum(1.0);
    RunFrame(bare, spectrum);
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(DspUtils::IsAllZero(bare.GetMaskBuf(k)));
}

// A resources folder path longer than any fixed buffer (2200 bytes here)
// still gives the models their paths.
TEST_F(MaskPredictorTest, ModelsLoadFromALongFolderPath) {
    std::string folder = resources.Folder();
    const std::string top = folder + "/" + std::string(200, 'd');
    // Nested 200-character directories are made one level at a time until the path passes 2200
    // bytes; mkdir returning 0 shows each level was new.
    while (folder.size() < 2200) {
        folder += "/" + std::string(200, 'd');
        ASSERT_EQ(0, ::mkdir(folder.c_str(), 0700)) << folder.size();
    }
    const std::vector<float> ones(kMel, 1.0f);
    ASSERT_TRUE(testmodels::ConstantModel(ones).Save(folder + "/" + TestResources::ModelName(0)));
    // A file under another name in the same folder must not become a model for stem 1.
    ASSERT_TRUE(testmodels::ConstantModel(ones).Save(folder + "/dummy.txt"));
    // The folder is given directly, so the long path is the only place models can come from.
    graphics.reset(new IGraphicsFolder(folder.c_str()));
    MaskPredictor predictor(kFrame, graphics.get(), 4, 1, 44100.0);
    EXPECT_TRUE(predictor.HasModel(0));
    EXPECT_FALSE(predictor.HasModel(1));
}

// A prediction failing on the audio thread gives its stem zeros without a
// report: the report would allocate and write to standard error every frame.
// The failure at load (the warm-up on zeros) is still reported.
TEST_F(MaskPredictorTest, FailedPredictionsAreSilentOnTheAudioThread) {
    // A two-row table: zeros (the warm-up) pass, a loud frame's values fail.
    ASSERT_TRUE(resources.SetModel(0, ModelFileWriter().Embedding(2, 1, {0.5f, 0.5f})));
    // Stems 1 to 3 have constant models, which keep working on the loud frame.
    for (int k = 1; k < 4; ++k)
        ASSERT_TRUE(
            resources.SetModel(k, testmodels::ConstantModel(std::vector<float>(kMel, 1.0f))));
    // Capture starts before construction so the warm-up run at load is observed.
    testing::internal::CaptureStderr();
    auto predictor = MakePredictor();
    EXPECT_EQ("", testing::internal::GetCapturedStderr()) << "the warm-up on zeros passes";

    KIT_TypedBuf<ComplexValue> spectrum = MakeSpectrum(100.0);
    const MultichannelProcess::SpectrumBufs mains{&spectrum};
    // Run outside both the allocation counter and the capture.
    predictor->ProcessSpectrum(mains, nullptr); // sizes the masks
    testing::internal::CaptureStderr();
    {
        testsupport::AllocCounter counter;
        // Eight failing frames in a row: a per-frame report would show as allocations or captured
        // text.
        for (int f = 0; f < 8; ++f) predictor->ProcessSpectrum(mains, nullptr);
        EXPECT_EQ(0, counter.Count());
    }
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    // The failing stem is zeroed while the constant stems are not.
    EXPECT_TRUE(DspUtils::IsAllZero(predictor->GetMaskBuf(0)));
    EXPECT_FALSE(DspUtils::IsAllZero(predictor->GetMaskBuf(1)));

    // Loading stays loud: a corrupt file is reported.
    ASSERT_TRUE(resources.SetCorruptModel(2));
    testing::internal::CaptureStderr();
    // The new predictor is discarded at once; only its load-time output matters.
    MakePredictor();
    EXPECT_NE("", testing::internal::GetCapturedStderr());
}

TEST_F(MaskPredictorTest, FramesAllocateNothingAndStartNoThread) {
    // Mask-shaped small networks: batch norm, dense + relu, dense + sigmoid.
    for (int k = 0; k < 4; ++k) {
        ModelFileWriter w;
        std::vector<float> scale(4 * kMel), weights(kMel * 4 * kMel);
        for (size_t i = 0; i < scale.size(); ++i) scale[i] = 0.5f + 0.001f * i;
        // Weights cycle through 13 steps in [-0.06, 0.06], shifted by the stem so the four
        // networks differ; e.g. i = 0, k = 0 gives -0.06.
        for (size_t i = 0; i < weights.size(); ++i) weights[i] = ((i * 7 + k) % 13) * 0.01f - 0.06f;
        w.BatchNorm(scale, std::vector<float>(4 * kMel, 0.1f));
        w.Dense(kMel, 4 * kMel, weights, std::vector<float>(kMel, 0.05f), testmodels::kRelu);
        std::vector<float> last(kMel * kMel, 0.002f);
        w.Dense(kMel, kMel, last, std::vector<float>(kMel, -0.1f), testmodels::kSigmoid);
        ASSERT_TRUE(resources.SetModel(k, w));
    }
    auto predictor = MakePredictor();
    // A 48000 Hz host rate puts the input resampler into each counted frame as well.
    predictor->SetHostSampleRate(48000.0);

    std::vector<KIT_TypedBuf<ComplexValue>> spectra;
    for (int f = 0; f < 8; ++f) spectra.push_back(MakeSpectrum(1.0 + f));
    KIT_TypedBuf<double> block0, block1;
    block0.Resize(512);
    block1.Resize(512);
    const MultichannelProcess::SampleBufs blocks{&block0, &block1};
    // The spectrum slot is repointed each frame; the vector is built once so runFrame allocates
    // nothing.
    MultichannelProcess::SpectrumBufs mains{nullptr};
    const auto runFrame = [&](int f) {
        // Sizes are restored to 512 each frame because ProcessInputBlock replaces the blocks with
        // converted ones of another length at 48000 Hz.
        block0.Resize(512, false);
        block1.Resize(512, false);
        for (int i = 0; i < 512; ++i) block0[i] = block1[i] = std::sin(0.01 * (f * 512 + i));
        predictor->ProcessInputBlock(blocks, nullptr);
        mains[0] = &spectra[f % spectra.size()];
        predictor->ProcessSpectrum(mains, nullptr);
    };
    // Warm-up frames fill the history and let every buffer reach its size before counting starts.
    for (int f = 0; f < 4; ++f) runFrame(f);

    // Taken before the counted frames to show no thread is left running after them.
    const int threads = testsupport::ThreadCount();
    testsupport::AllocCounter counter;
    for (int f = 4; f < 40; ++f) runFrame(f);
    EXPECT_EQ(0, counter.Count());
    // The net count misses a pool started and joined within a frame; the
    // predictions run on the caller's thread.
    EXPECT_EQ(threads, testsupport::ThreadCount());
    EXPECT_EQ(1, predictor->GetPredictionThreads());
    EXPECT_FALSE(DspUtils::IsAllZero(predictor->GetMaskBuf(0)));
}

} // namespace
