// auhost and the built bundle on a machine without a display: info, render
// and save-preset need none and print nothing on the standard error; the
// render equals the one made with a display; only the editor needs one, and
// without it the command fails with a message instead of a crash.
#include "tests/support/UnusedDisplay.h"
#include "tests/support/XvfbServer.h"
#include "tests/tools/host/ToolProcess.h"
#include "toolkit/AudioFile.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

struct Outcome {
    int status;      // the exit status; 128 + the signal's number when one ended it
    std::string out; // standard output
    std::string err; // standard error
};

// A folder for the test's files, removed with everything in it, and auhost
// run there with DISPLAY as given ("" leaves it unset) and, when given, one
// more environment variable (NAME=VALUE). The process's own DISPLAY is put
// back after each test: XvfbServer::Start points it at a server that ends
// with the test, and the tests after it would take that display.
class AUHostHeadlessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE("", folder.Path());
        dir = folder.Path();
        WriteSound(Path("in.wav"));
    }
    void TearDown() override {
        if (hadDisplay)
            setenv("DISPLAY", oldDisplay.c_str(), 1);
        else
            unsetenv("DISPLAY");
    }

    std::string Path(const char* name) const { return dir + "/" + name; }

    Outcome AUHost(const std::string& display, const std::vector<std::string>& args,
                   const std::string& environment = "") const {
        tooltest::ToolOptions options;
        options.separateErrors = true;
        options.environment.push_back(display.empty() ? "DISPLAY" : "DISPLAY=" + display);
        if (!environment.empty()) options.environment.push_back(environment);
        // A sanitizer build's leak checker lists the suppressions it used on
        // the standard error at exit: that is not the program's output.
        std::string lsan = "print_suppressions=0";
        if (const char* given = std::getenv("LSAN_OPTIONS")) lsan = std::string(given) + ":" + lsan;
        options.environment.push_back("LSAN_OPTIONS=" + lsan);
        std::vector<std::string> all = {STEMVOLTA_BUNDLE_DIR};
        all.insert(all.end(), args.begin(), args.end());
        const tooltest::ToolResult run = tooltest::RunTool(AUHOST_PATH, all, options);
        return Outcome{run.status, run.output, run.errors};
    }

    // Half a second of a stereo tone mix, 16-bit WAV.
    static void WriteSound(const std::string& path) {
        const int frames = 22050, channels = 2;
        AudioFile::ChannelList list(channels);
        for (int c = 0; c < channels; ++c) {
            list[static_cast<size_t>(c)].Resize(frames);
            for (int i = 0; i < frames; ++i)
                list[static_cast<size_t>(c)][i] =
                    0.27 * std::sin(0.031 * i * (c + 1)) + 0.18 * std::sin(0.0047 * i);
        }
        AudioFile file(channels, SF_FORMAT_WAV | SF_FORMAT_PCM_16, &list, 44100.0);
        ASSERT_TRUE(file.Save(path.c_str())) << path;
    }

    tooltest::TempFolder folder{"auhost-headless"};
    std::string dir;
    const bool hadDisplay = std::getenv("DISPLAY") != nullptr;
    const std::string oldDisplay = hadDisplay ? std::getenv("DISPLAY") : "";
};

TEST_F(AUHostHeadlessTest, InfoRenderAndPresetsNeedNoDisplayAndSayNothingOnStderr) {
    const std::string none = UnusedDisplay();
    const Outcome info = AUHost(none, {"info"});
    EXPECT_EQ(0, info.status) << info.err;
    EXPECT_NE(std::string::npos, info.out.find("Corvena: QX Stemvolta")) << info.out;
    EXPECT_EQ("", info.err);

    // Nor does it start an X server of its own (here it could not).
    const Outcome bare = AUHost("", {"info"}, "PATH=" + dir);
    EXPECT_EQ(0, bare.status) << bare.err;
    EXPECT_EQ("", bare.err);

    const Outcome saved =
        AUHost(none, {"save-preset", Path("quiet.aupreset"), "--set", "Vocal=-6"});
    EXPECT_EQ(0, saved.status) << saved.err;
    EXPECT_EQ("", saved.err);

    // The state saved without a display restores without one.
    const Outcome rendered = AUHost(
        none, {"render", Path("in.wav"), Path("none.wav"), "--preset", Path("quiet.aupreset")});
    EXPECT_EQ(0, rendered.status) << rendered.err;
    EXPECT_EQ("", rendered.err);

    // With a display the same render writes the same file.
    testsupport::XvfbServer xvfb;
    if (!xvfb.Start()) GTEST_SKIP() << "no X server for the render with a display";
    const Outcome shown =
        AUHost(":" + std::to_string(xvfb.Number()),
               {"render", Path("in.wav"), Path("shown.wav"), "--set", "Vocal=-6"});
    EXPECT_EQ(0, shown.status) << shown.err;
    // The files' headers carry the time of writing: the samples are compared.
    AudioFile::ChannelList withoutDisplay, withDisplay;
    ASSERT_NE(nullptr, AudioFile::Load(Path("none.wav").c_str(), &withoutDisplay));
    ASSERT_NE(nullptr, AudioFile::Load(Path("shown.wav").c_str(), &withDisplay));
    ASSERT_EQ(2u, withoutDisplay.size());
    ASSERT_EQ(withDisplay.size(), withoutDisplay.size());
    for (size_t c = 0; c < withoutDisplay.size(); ++c) {
        ASSERT_EQ(22050, withoutDisplay[c].GetSize());
        ASSERT_EQ(withDisplay[c].GetSize(), withoutDisplay[c].GetSize());
        int differing = 0;
        double peak = 0.0;
        for (int i = 0; i < withoutDisplay[c].GetSize(); ++i) {
            differing += withoutDisplay[c][i] != withDisplay[c][i];
            peak = std::max(peak, std::fabs(withoutDisplay[c][i]));
        }
        EXPECT_EQ(0, differing) << "channel " << c;
        EXPECT_GT(peak, 0.01) << "channel " << c << " came out silent";
    }
}

TEST_F(AUHostHeadlessTest, EditorWithoutADisplayFailsWithAMessage) {
    const Outcome run = AUHost(UnusedDisplay(), {"editor", "--screenshot", Path("editor.png")});
    EXPECT_EQ(1, run.status) << run.err;
    EXPECT_NE(std::string::npos, run.err.find("no display")) << run.err;
    struct stat info;
    EXPECT_NE(0, stat(Path("editor.png").c_str(), &info)) << "a screenshot was written";
}

TEST_F(AUHostHeadlessTest, EditorOnItsOwnXServerSaysNothingOnStderr) {
    const Outcome run = AUHost("", {"editor", "--screenshot", Path("editor.png")});
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_EQ("", run.err);
}

} // namespace
