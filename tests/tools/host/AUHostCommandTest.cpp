// auhost end to end: the built program against the built bundle, as a user
// runs it: its reports, renders equal to the off-host renderer's, preset
// files saved and restored, and a clear message and exit status for every
// bad argument, file, parameter and preset.
#include "tests/tools/host/ToolProcess.h"
#include "toolkit/AudioFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Result = tooltest::ToolResult;
using tooltest::ReadFile;
using tooltest::RunTool;

Result AUHost(std::vector<std::string> args) {
    // The bundle folder is always the first argument, so each command runs against the built
    // bundle.
    args.insert(args.begin(), STEMVOLTA_BUNDLE_DIR);
    return RunTool(AUHOST_PATH, args);
}

// A folder of input files for the test, removed with everything in it.
class AUHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An empty path means the temporary folder could not be made. The ASSERT in SetUp stops
        // the test before any file is written.
        ASSERT_NE("", folder.Path());
        dir = folder.Path();
        // A second and a half of two tones and a click train, stereo.
        WriteSound(Path("in.wav"), 2, 44100.0, 66150);
        // Three channels, used to trigger the "only mono and stereo" refusal. 4410 frames is 0.1
        // s.
        WriteSound(Path("three.wav"), 3, 44100.0, 4410);
    }

    std::string Path(const char* name) const { return dir + "/" + name; }

    static void WriteSound(const std::string& path, int channels, double rate, int frames) {
        AudioFile::ChannelList list(static_cast<size_t>(channels));
        for (int c = 0; c < channels; ++c) {
            list[static_cast<size_t>(c)].Resize(frames);
            // Each channel gets its own tone at 0.031·(c+1), plus a low tone shared by all
            // channels and a click of 0.4 every 4410 frames. The peak is at most 0.3+0.2+0.4=0.9,
            // below full scale.
            for (int i = 0; i < frames; ++i)
                list[static_cast<size_t>(c)][i] = 0.3 * std::sin(0.031 * i * (c + 1)) +
                                                  0.2 * std::sin(0.0047 * i) +
                                                  (i % 4410 == 0 ? 0.4 : 0.0);
        }
        // The .wav extension of the path chooses the file format.
        AudioFile file(channels, AudioFile::kFormatFromExtension, &list, rate);
        ASSERT_TRUE(file.Save(path.c_str())) << path;
    }

    static AudioFile::ChannelList Load(const std::string& path) {
        AudioFile::ChannelList list;
        // This is EXPECT, not ASSERT, because the helper returns a value. A failed load returns an
        // empty list, and the callers' size checks then fail.
        EXPECT_NE(nullptr, AudioFile::Load(path.c_str(), &list)) << path;
        return list;
    }

    tooltest::TempFolder folder{"auhost-test"};
    std::string dir;
};

TEST_F(AUHostTest, UsageErrorsExitWithStatusTwo) {
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{}, "usage: auhost"},
        {{"dance"}, "unknown command \"dance\""},
        {{"render", "in.wav"}, "render needs more arguments"},
        {{"render", "a.wav", "b.wav", "--block", "0"}, "--block takes a frame count"},
        {{"render", "a.wav", "b.wav", "--block", "12x"}, "--block takes a frame count"},
        {{"render", "a.wav", "b.wav", "--set", "Vocal"}, "--set takes NAME=VALUE"},
        {{"render", "a.wav", "b.wav", "--preset"}, "--preset needs a value"},
        {{"save-preset", "p.aupreset", "--block", "64"}, "unknown argument \"--block\""},
        {{"info", "--set", "Vocal=1"}, "info takes no options"},
        {{"editor"}, "editor needs --screenshot PNG"},
        {{"editor", "--screenshot", "a.png", "--click", "5"}, "--click takes X,Y, not \"5\""},
        {{"editor", "--screenshot", "a.png", "--drag", "1,2,3"}, "--drag takes X,Y,DX,DY"},
        {{"render", "a.wav", "b.wav", "--click", "1,2"}, "unknown argument \"--click\""},
    };
    for (const auto& c : cases) {
        const Result r = AUHost(c.args);
        // Every usage error in the table must exit with status 2 and print its message.
        EXPECT_EQ(2, r.status) << c.message;
        EXPECT_NE(std::string::npos, r.output.find(c.message)) << r.output;
    }
    // RunTool is called directly so that a nonexistent bundle path replaces the built one. This is
    // a run failure with status 1, not a usage error.
    const Result r = RunTool(AUHOST_PATH, {Path("missing.component"), "info"});
    EXPECT_EQ(1, r.status);
    EXPECT_NE(std::string::npos, r.output.find("no such bundle folder")) << r.output;
}

TEST_F(AUHostTest, InfoReportsIdentityChannelsLatencyParametersAndPresets) {
    const Result r = AUHost({"info"});
    ASSERT_EQ(0, r.status) << r.output;
    // Parameters are listed by index with their unit, range, default and current value. The preset
    // list holds the single entry "-".
    for (const char* line :
         {"Corvena: QX Stemvolta\n", "type aufx, subtype pqe9, manufacturer CrVn, version 5.5.5",
          "channels: 1 in 1 out, 2 in 2 out", "latency: 2560 samples at 44100 Hz",
          "    0 Vocal [dB] -120 .. 12, default 0: 0.0 dB\n",
          "    4 VocalSensitivity [%] 0 .. 100, default 100: 100.0 %\n",
          "    8 SoftHard [%] 0 .. 100, default 0: 0.0 %\n", "    12 (unnamed) [] 0 .. 1",
          "  presets:\n    0 \"-\"\n"})
        EXPECT_NE(std::string::npos, r.output.find(line)) << line << "\n" << r.output;
}

TEST_F(AUHostTest, SoloedStemEqualsTheOffHostRender) {
    // The other three stems are set to -120 dB, leaving only the vocals. 66150 is not a multiple
    // of the 300-frame block (220.5 blocks), so the last block is partial.
    const Result r = AUHost({"render", Path("in.wav"), Path("vocals.wav"), "--set", "Bass=-120",
                             "--set", "Drums=-120", "--set", "Other=-120", "--block", "300"});
    ASSERT_EQ(0, r.status) << r.output;
    // The off-host renderer gets the same four levels, in the order Vocal, Bass, Drums, Other.
    const Result ref = RunTool(STEMVOLTA_RENDER_PATH,
                               {"--models", STEMVOLTA_SOURCE_DIR "/plugin/resources", "--levels",
                                "0,-120,-120,-120", Path("in.wav"), Path("ref.wav")});
    ASSERT_EQ(0, ref.status) << ref.output;
    const AudioFile::ChannelList got = Load(Path("vocals.wav"));
    const AudioFile::ChannelList want = Load(Path("ref.wav"));
    ASSERT_EQ(2u, got.size());
    ASSERT_EQ(want.size(), got.size());
    double peak = 0.0;
    for (size_t c = 0; c < got.size(); ++c) {
        ASSERT_EQ(66150, got[c].GetSize());
        ASSERT_EQ(want[c].GetSize(), got[c].GetSize());
        // Both write 32-bit floats of the same double chain: float rounding.
        for (int i = 0; i < got[c].GetSize(); ++i) {
            // A tolerance of 1e-6 covers both writers rounding the same doubles to 32-bit floats.
            ASSERT_NEAR(want[c][i], got[c][i], 1e-6) << c << " " << i;
            peak = std::max(peak, std::fabs(got[c][i]));
        }
    }
    // If both renders were silent they would match trivially. The peak check rules that out.
    EXPECT_GT(peak, 1e-3) << "the soloed stem came out silent";
}

TEST_F(AUHostTest, BadRenderRequestsSayWhyAndFail) {
    // A text file with a .wav name, used for the "cannot be read" case.
    std::ofstream(Path("text.wav")) << "not a sound";
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"render", Path("text.wav"), Path("o.wav")}, "cannot be read as a sound file"},
        {{"render", Path("three.wav"), Path("o.wav")}, "only mono and stereo files"},
        // The names it has, so the user need not look them up.
        {{"render", Path("in.wav"), Path("o.wav"), "--set", "Volume=1"},
         "no parameter \"Volume\" (see the info command); its parameters are \"Vocal\", "
         "\"Bass\", \"Drums\", \"Other\", \"VocalSensitivity\", \"BassSensitivity\", "
         "\"DrumsSensitivity\", \"OtherSensitivity\", \"SoftHard\""},
        {{"render", Path("in.wav"), Path("o.wav"), "--set", "Vocal=loud"}, "\"loud\" is no number"},
        {{"render", Path("in.wav"), Path("o.wav"), "--set", "Vocal=nan"}, "refuses Vocal=nan"},
        {{"render", Path("in.wav"), Path("/no/such/folder/o.wav")}, "cannot be written"},
    };
    for (const auto& c : cases) {
        const Result r = AUHost(c.args);
        EXPECT_EQ(1, r.status) << c.message;
        EXPECT_NE(std::string::npos, r.output.find(c.message)) << c.message << "\n" << r.output;
    }
    // None of the failed renders may leave an output file behind. This is checked before the
    // clamped render below writes o.wav.
    EXPECT_FALSE(std::ifstream(Path("o.wav")).good());
    // Out of range is clamped, and the user told so.
    const Result r = AUHost({"render", Path("in.wav"), Path("o.wav"), "--set", "Vocal=40"});
    EXPECT_EQ(0, r.status) << r.output;
    EXPECT_NE(std::string::npos, r.output.find("Vocal=40 was clamped to 12")) << r.output;
}

TEST_F(AUHostTest, PresetsSaveRestoreAndRefusals) {
    const std::vector<std::string> settings = {
        "--set", "Vocal=-6", "--set", "DrumsSensitivity=40", "--set", "SoftHard=50"};
    std::vector<std::string> save = {"save-preset", Path("p1.aupreset")};
    save.insert(save.end(), settings.begin(), settings.end());
    ASSERT_EQ(0, AUHost(save).status);
    const std::string saved = ReadFile(Path("p1.aupreset"));
    // The manufacturer is written as an integer under the manufacturer key.
    EXPECT_NE(std::string::npos, saved.find("<key>manufacturer</key>\n\t<integer>1131566702<"));
    // Restored and saved again: the same file.
    Result r = AUHost({"save-preset", Path("p2.aupreset"), "--preset", Path("p1.aupreset")});
    ASSERT_EQ(0, r.status) << r.output;
    // A preset that is loaded and saved again must come out byte for byte equal to the original.
    EXPECT_EQ(saved, ReadFile(Path("p2.aupreset")));
    // A render from the preset is the render with the settings.
    std::vector<std::string> render = {"render", Path("in.wav"), Path("set.wav")};
    render.insert(render.end(), settings.begin(), settings.end());
    ASSERT_EQ(0, AUHost(render).status);
    r = AUHost({"render", Path("in.wav"), Path("preset.wav"), "--preset", Path("p1.aupreset")});
    ASSERT_EQ(0, r.status) << r.output;
    // (Samples, not bytes: the files' peak chunks hold the time of writing.)
    const AudioFile::ChannelList fromSettings = Load(Path("set.wav"));
    const AudioFile::ChannelList fromPreset = Load(Path("preset.wav"));
    ASSERT_EQ(fromSettings.size(), fromPreset.size());
    for (size_t c = 0; c < fromSettings.size(); ++c) {
        ASSERT_EQ(fromSettings[c].GetSize(), fromPreset[c].GetSize());
        for (int i = 0; i < fromSettings[c].GetSize(); ++i)
            ASSERT_EQ(fromSettings[c][i], fromPreset[c][i]) << c << " " << i;
    }

    // Another manufacturer, and data too short for the parameters: the
    // component refuses them, and nothing is saved.
    std::string other = saved;
    // The 10 replaced characters are the whole number, and changing only its last digit makes it
    // another manufacturer.
    other.replace(other.find("1131566702"), 10, "1131566703");
    std::ofstream(Path("other.aupreset")) << other;
    std::string shortData = saved;
    // 6 is the length of "<data>", so data points at the first character of the payload.
    const size_t data = shortData.find("<data>") + 6;
    // The payload is replaced by a short base64 string that holds too few bytes for the
    // parameters.
    shortData.replace(data, shortData.find("</data>") - data, "AAAAAAAAGMA=");
    std::ofstream(Path("short.aupreset")) << shortData;
    for (const char* name : {"other.aupreset", "short.aupreset"}) {
        // Each refused preset must exit with status 1 and name both the refusal and the lack of
        // change. out.aupreset must never be created.
        r = AUHost({"save-preset", Path("out.aupreset"), "--preset", Path(name)});
        EXPECT_EQ(1, r.status) << name;
        EXPECT_NE(std::string::npos, r.output.find("refuses the preset")) << r.output;
        EXPECT_NE(std::string::npos, r.output.find("nothing was changed")) << r.output;
        EXPECT_FALSE(std::ifstream(Path("out.aupreset")).good()) << name;
    }
}

} // namespace
