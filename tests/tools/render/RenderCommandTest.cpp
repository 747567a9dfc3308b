/*
 * Tests the render tool's two steps: ParseRenderCommandLine turns an argument list into a
 * RenderCommandLine (settings, oracle folder, input, output, help flag) or an error string, and
 * RunRenderCommand then reads the input, renders it with the models named in the settings and
 * writes the output. Parsing tests check fields and error substrings only. Rendering tests write
 * constant-mask models through TestResources and an input sound through AudioFile into a temporary
 * folder, run the command and load the output back for checking. A parsed RenderCommandLine is
 * reused across runs with its input or output changed in place.
 */
#include "tools/render/RenderCommand.h"

#include "tests/support/ModelFileWriter.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestResources.h"
#include "toolkit/AudioFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using testmodels::TestResources;

TEST(RenderCommandTest, ParsesEveryOption) {
    RenderCommandLine cmd;
    std::string error;
    // Every option appears once, with negative and fractional values in the four-value lists,
    // before the two positional file names.
    ASSERT_TRUE(ParseRenderCommandLine({"--levels", "0,-120,-6.5,12", "--sensitivities",
                                        "100,0,50,25.5", "--soft-hard", "30", "--block", "256",
                                        "--models", "m", "--oracle", "src", "in.flac", "out.wav"},
                                       cmd, error))
        << error;
    const std::array<double, 4> levels{{0, -120, -6.5, 12}};
    const std::array<double, 4> sensitivities{{100, 0, 50, 25.5}};
    EXPECT_EQ(levels, cmd.settings.levelsDb);
    EXPECT_EQ(sensitivities, cmd.settings.sensitivities);
    EXPECT_EQ(30.0, cmd.settings.softHard);
    EXPECT_EQ(256, cmd.settings.blockSize);
    EXPECT_EQ("m", cmd.settings.modelsDir);
    EXPECT_EQ("src", cmd.oracleDir);
    EXPECT_EQ("in.flac", cmd.input);
    EXPECT_EQ("out.wav", cmd.output);
    EXPECT_FALSE(cmd.help);
}

TEST(RenderCommandTest, DefaultsAndHelp) {
    RenderCommandLine cmd;
    std::string error;
    // Only the two file names are given, so every setting must come out at its default.
    ASSERT_TRUE(ParseRenderCommandLine({"a.wav", "b.wav"}, cmd, error)) << error;
    EXPECT_EQ(512, cmd.settings.blockSize);
    EXPECT_EQ("", cmd.settings.modelsDir); // found at the run
    EXPECT_EQ(0.0, cmd.settings.softHard);
    EXPECT_TRUE(cmd.oracleDir.empty());
    // The same cmd is parsed again; --help alone succeeds without the two file names.
    ASSERT_TRUE(ParseRenderCommandLine({"--help"}, cmd, error)) << error;
    EXPECT_TRUE(cmd.help);
}

TEST(RenderCommandTest, RejectsBadCommandLines) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Each message is a substring the error must contain, not its full text. The cases show
    // --levels needing exactly four finite numbers from -120 to 12 (13 and -121 fail),
    // --sensitivities capped at 100, a non-negative --soft-hard and a whole positive --block.
    const Case cases[] = {
        {{"a.wav"}, "input and an output"},
        {{"a.wav", "b.wav", "c.wav"}, "input and an output"},
        {{"--frobnicate", "1", "a.wav", "b.wav"}, "unknown option"},
        {{"a.wav", "b.wav", "--levels"}, "missing value"},
        {{"--levels", "0,0,0", "a.wav", "b.wav"}, "--levels"},
        {{"--levels", "0,0,0,0,0", "a.wav", "b.wav"}, "--levels"},
        {{"--levels", "0,0,,0", "a.wav", "b.wav"}, "--levels"},
        {{"--levels", "0,0,0,13", "a.wav", "b.wav"}, "--levels"},
        {{"--levels", "0,0,0,-121", "a.wav", "b.wav"}, "--levels"},
        {{"--levels", "0,0,0,x", "a.wav", "b.wav"}, "--levels"},
        {{"--levels", "0,0,0,nan", "a.wav", "b.wav"}, "--levels"},
        {{"--sensitivities", "100,100,100,101", "a.wav", "b.wav"}, "--sensitivities"},
        {{"--soft-hard", "-1", "a.wav", "b.wav"}, "--soft-hard"},
        {{"--block", "0", "a.wav", "b.wav"}, "--block"},
        {{"--block", "12.5", "a.wav", "b.wav"}, "--block"},
        {{"--block", "512x", "a.wav", "b.wav"}, "--block"},
        {{"--models", "", "a.wav", "b.wav"}, "--models"},
    };
    for (const Case& c : cases) {
        RenderCommandLine cmd;
        std::string error;
        // args[0] labels which case failed.
        EXPECT_FALSE(ParseRenderCommandLine(c.args, cmd, error)) << c.args[0];
        EXPECT_NE(std::string::npos, error.find(c.message)) << c.args[0] << ": " << error;
    }
}

// File to file: a 16-bit stereo FLAC in, a float WAV of the same rate, channel
// count and length out, holding the soloed stem's share of the sound.
TEST(RenderCommandTest, RendersAFileToAFloatWav) {
    TestResources models;
    // Only stem 2's mask is 1, so with levels of -120 dB on the other three the soloed stem holds
    // the whole mix and the output should match the input.
    for (int k = 0; k < 4; ++k)
        ASSERT_TRUE(models.SetModel(k, testmodels::ConstantMaskModel(k == 2 ? 1.0f : 0.0f)));
    testsupport::TempFolder folder("stemvolta-render");
    ASSERT_TRUE(folder.Ok());
    const std::string input = folder.Path("in.flac");
    const std::string output = folder.Path("out.wav");

    const int length = 30000;
    AudioFile::ChannelList channels(2);
    for (int c = 0; c < 2; ++c) {
        channels[c].Resize(length);
        for (int t = 0; t < length; ++t) {
            // Linear fade over the last 2048 samples: 1 up to length - 2049, then down to 0 at the
            // last sample.
            const double fade = std::min(1.0, (length - 1 - t) / 2048.0);
            // 440 Hz at a 32000 Hz rate; adding c to the phase makes the two channels differ.
            channels[c][t] = 0.4 * fade * std::sin(2 * 3.14159265358979 * 440.0 * t / 32000 + c);
        }
    }
    // kFormatFromExtension makes the .flac name pick the FLAC format.
    ASSERT_TRUE(
        AudioFile(2, AudioFile::kFormatFromExtension, &channels, 32000.0).Save(input.c_str()));

    RenderCommandLine cmd;
    std::string error;
    ASSERT_TRUE(ParseRenderCommandLine(
        {"--models", models.Folder(), "--levels", "-120,-120,0,-120", input, output}, cmd, error));
    ASSERT_TRUE(RunRenderCommand(cmd, error)) << error;

    const std::unique_ptr<AudioFile> out = AudioFile::Load(output.c_str());
    ASSERT_TRUE(out);
    // A .wav output name gives a 32-bit float WAV.
    EXPECT_EQ(AudioFile::kFormatWavFloat, out->GetFormat());
    EXPECT_EQ(32000.0, out->GetSampleRate());
    ASSERT_EQ(2, out->GetNumChannels());
    double err = 0.0, sig = 0.0;
    for (int c = 0; c < 2; ++c) {
        KIT_TypedBuf<double>* rendered = nullptr;
        out->GetChannel(c, &rendered);
        ASSERT_TRUE(rendered);
        ASSERT_EQ(length, rendered->GetSize());
        // The first 8192 samples are skipped, as the start of the rendered sound has not settled.
        for (int t = 8192; t < length; ++t) {
            const double d = (*rendered)[t] - channels[c][t];
            err += d * d;
            sig += channels[c][t] * channels[c][t];
        }
    }
    // The error's energy must stay under 1% of the signal's energy over the compared span.
    EXPECT_LT(err, 1e-2 * sig);

    // Files that cannot be read or written fail with their name.
    cmd.input = folder.Path("missing.wav");
    EXPECT_FALSE(RunRenderCommand(cmd, error));
    EXPECT_NE(std::string::npos, error.find("missing.wav")) << error;
    cmd.input = input;
    // A folder that does not exist makes the output unwritable, and the error names that path.
    cmd.output = "/nonexistent/folder/out.wav";
    EXPECT_FALSE(RunRenderCommand(cmd, error));
    EXPECT_NE(std::string::npos, error.find("/nonexistent/folder/out.wav")) << error;
}

// The output's format follows its extension in any case, as auhost's does;
// an extension with no sound format is refused before anything is read,
// with the ones there are.
TEST(RenderCommandTest, OutputFormatFollowsTheExtension) {
    TestResources models;
    for (int k = 0; k < 4; ++k) ASSERT_TRUE(models.SetModel(k, testmodels::ConstantMaskModel(1)));
    testsupport::TempFolder folder("stemvolta-render");
    const std::string input = folder.Path("in.wav");
    AudioFile::ChannelList channels(1);
    channels[0].Resize(5000);
    for (int t = 0; t < 5000; ++t) channels[0][t] = 0.3 * std::sin(0.05 * t);
    ASSERT_TRUE(AudioFile(1, AudioFile::kFormatWavFloat, &channels, 44100.0).Save(input.c_str()));

    const struct {
        const char* name;
        // A format of 0 marks an extension the command must refuse.
        int format; // 0: refused
    } cases[] = {
        {"o.flac", AudioFile::kFormatFlac24},    {"o.Flac", AudioFile::kFormatFlac24},
        {"o.WAV", AudioFile::kFormatWavFloat},   {"o", AudioFile::kFormatWavFloat},
        {"o.aiff", AudioFile::kFormatAiffFloat}, {"o.mp3", 0},
    };
    // The cases cover mixed-case extensions and a name with no extension, which is written as
    // float WAV.
    for (const auto& c : cases) {
        RenderCommandLine cmd;
        std::string error;
        const std::string output = folder.Path(c.name);
        ASSERT_TRUE(
            ParseRenderCommandLine({"--models", models.Folder(), input, output}, cmd, error));
        const bool ran = RunRenderCommand(cmd, error);
        ASSERT_EQ(c.format != 0, ran) << c.name << ": " << error;
        // The output is loaded even after a refusal, to confirm no file was left behind.
        const std::unique_ptr<AudioFile> out = AudioFile::Load(output.c_str());
        if (!ran) {
            // The whole message is compared: the output path, then the list of writable
            // extensions.
            EXPECT_EQ(output + ": cannot be written: unknown extension; the output can be .wav (or "
                               "no extension), .aif, .aiff or .flac",
                      error);
            EXPECT_FALSE(out) << c.name;
            continue;
        }
        ASSERT_TRUE(out) << c.name;
        EXPECT_EQ(c.format, out->GetFormat()) << c.name;
        KIT_TypedBuf<double>* rendered = nullptr;
        out->GetChannel(0, &rendered);
        ASSERT_TRUE(rendered);
        EXPECT_EQ(5000, rendered->GetSize()) << c.name;
    }
}

// A folder without the four models is reported in one line that says how
// to name the right one.
TEST(RenderCommandTest, MissingModelsAreOneLineNamingTheOption) {
    // Only model 0 exists in the folder.
    TestResources models;
    ASSERT_TRUE(models.SetModel(0, testmodels::ConstantMaskModel(1)));
    testsupport::TempFolder folder("stemvolta-render");
    RenderCommandLine cmd;
    std::string error;
    // in.wav is never written, so the models are checked before the input is read.
    ASSERT_TRUE(ParseRenderCommandLine(
        {"--models", models.Folder(), folder.Path("in.wav"), folder.Path("o.wav")}, cmd, error));
    EXPECT_FALSE(RunRenderCommand(cmd, error));
    // The exact one-line message names the expected model files, the folder searched and the
    // --models option.
    EXPECT_EQ("no models (dnn-model-source0..3.model) in " + models.Folder() +
                  "; name their folder with --models DIR",
              error);
}

} // namespace
