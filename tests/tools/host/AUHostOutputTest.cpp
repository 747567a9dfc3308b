// Outputs of auhost and stemvolta-render are whole or absent: a full disk
// (a file-size limit), an unknown extension, a signal or running out of
// memory leaves no new file, keeps an existing file of the output's name
// as it was, and ends with a message and a failing status.
#include "tests/support/AllocFailure.h"
#include "tests/support/XvfbServer.h"
#include "tests/tools/host/ToolProcess.h"
#include "toolkit/AudioFile.h"
#include "tools/host/AUHostCommand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using tooltest::FileSize;
using tooltest::ListFolder;
using tooltest::ReadFile;
using tooltest::RunTool;
using tooltest::ToolOptions;
using tooltest::ToolResult;

const char kOld[] = "the file that was there before\n";

// A folder of its own per test, removed with everything in it.
class AUHostOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir.empty());
        WriteTone(Path("in.wav"), 2, 66150);
    }

    std::string Path(const std::string& name) const { return folder.Path(name); }

    static void WriteTone(const std::string& path, int channels, int frames) {
        AudioFile::ChannelList list(static_cast<size_t>(channels));
        for (KIT_TypedBuf<double>& channel : list) {
            channel.Resize(frames);
            for (int i = 0; i < frames; ++i) channel[i] = 0.3 * std::sin(0.02 * i);
        }
        AudioFile file(channels, AudioFile::kFormatFromExtension, &list, 44100.0);
        ASSERT_TRUE(file.Save(path.c_str())) << path;
    }

    // Runs the tool on an output that already holds kOld: afterwards it
    // must hold kOld still, and the folder nothing new.
    ToolResult RunOnOldFile(const std::string& program, const std::vector<std::string>& args,
                            const std::string& output, const ToolOptions& options) {
        std::ofstream(output) << kOld;
        const std::vector<std::string> before = ListFolder(dir);
        const ToolResult result = RunTool(program, args, options);
        EXPECT_EQ(kOld, ReadFile(output)) << output << "\n" << result.output;
        EXPECT_EQ(before, ListFolder(dir)) << result.output;
        return result;
    }

    tooltest::TempFolder folder{"auhost-output"};
    const std::string& dir = folder.Path();
};

// The size of a temporary the tool writes in the folder; -1 when there is
// none.
long long TemporarySize(const std::string& folder) {
    for (const std::string& name : ListFolder(folder))
        if (name[0] == '.') return FileSize(folder + "/" + name);
    return -1;
}

TEST_F(AUHostOutputTest, FailedWritesLeaveNothingNew) {
    const std::string bundle = STEMVOLTA_BUNDLE_DIR;
    const std::string models = STEMVOLTA_SOURCE_DIR "/plugin/resources";
    const struct {
        const char* program;
        std::vector<std::string> args; // the output last but for options
        std::string output;
        long long fileSizeLimit; // bytes; the output needs far more
        const char* message;
    } cases[] = {
        {AUHOST_PATH,
         {bundle, "render", Path("in.wav"), Path("o.wav")},
         Path("o.wav"),
         100000,
         "o.wav: cannot be written (File too large)"},
        {AUHOST_PATH,
         {bundle, "render", Path("in.wav"), Path("o.flac")},
         Path("o.flac"),
         20000,
         "o.flac: cannot be written"},
        {AUHOST_PATH,
         {bundle, "save-preset", Path("o.aupreset")},
         Path("o.aupreset"),
         100,
         "o.aupreset: cannot be written"},
        {AUHOST_PATH,
         {bundle, "editor", "--screenshot", Path("o.png")},
         Path("o.png"),
         4000,
         "o.png: the screenshot cannot be taken"},
        {STEMVOLTA_RENDER_PATH,
         {"--models", models, Path("in.wav"), Path("o.wav")},
         Path("o.wav"),
         100000,
         "o.wav: cannot be written (File too large)"},
        // An extension auhost writes no sound file for.
        {AUHOST_PATH,
         {bundle, "render", Path("in.wav"), Path("o.xyz")},
         Path("o.xyz"),
         -1,
         "o.xyz: cannot be written: unknown extension; the output can be .wav (or no extension), "
         ".aif, .aiff or .flac"},
    };
    // The tool's own X server could not start under the limit: one of the
    // test's, named by DISPLAY, which the tool takes.
    const char* display = std::getenv("DISPLAY");
    const std::string oldDisplay = display ? display : "";
    testsupport::XvfbServer xvfb;
    ASSERT_TRUE(xvfb.Start());
    for (const auto& c : cases) {
        ToolOptions options;
        options.fileSizeLimit = c.fileSizeLimit;
        const ToolResult r = RunOnOldFile(c.program, c.args, c.output, options);
        EXPECT_EQ(1, r.status) << c.output << "\n" << r.output;
        EXPECT_NE(std::string::npos, r.output.find(c.message)) << c.message << "\n" << r.output;
    }
    xvfb.Stop();
    if (display)
        setenv("DISPLAY", oldDisplay.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

// A disk that fills within the FLAC output's last kilobytes, where
// libsndfile keeps the last frames and the header for its close: the
// output is the whole render or the run fails, the old file kept.
TEST_F(AUHostOutputTest, FlacOnANearlyFullDiskIsWholeOrRefused) {
    const std::string models = STEMVOLTA_SOURCE_DIR "/plugin/resources";
    const struct {
        const char* program;
        std::vector<std::string> args;
    } tools[] = {
        {AUHOST_PATH, {STEMVOLTA_BUNDLE_DIR, "render", Path("in.wav"), Path("o.flac")}},
        {STEMVOLTA_RENDER_PATH, {"--models", models, Path("in.wav"), Path("o.flac")}},
    };
    for (const auto& tool : tools) {
        ASSERT_EQ(0, RunTool(tool.program, tool.args).status) << tool.program;
        const std::string whole = ReadFile(Path("o.flac"));
        ASSERT_GT(whole.size(), 10000u);
        for (long long below : {6000, 3000, 1024, 100, 1, 0}) {
            ToolOptions options;
            options.fileSizeLimit = static_cast<long long>(whole.size()) - below;
            const std::string what = std::string(tool.program) + " at " +
                                     std::to_string(options.fileSizeLimit) + " bytes";
            if (below == 0) {
                const ToolResult r = RunTool(tool.program, tool.args, options);
                EXPECT_EQ(0, r.status) << what << "\n" << r.output;
                EXPECT_TRUE(ReadFile(Path("o.flac")) == whole) << what;
                continue;
            }
            const ToolResult r = RunOnOldFile(tool.program, tool.args, Path("o.flac"), options);
            EXPECT_EQ(1, r.status) << what << "\n" << r.output;
            EXPECT_NE(std::string::npos,
                      r.output.find("o.flac: cannot be written (File too large)"))
                << what << "\n"
                << r.output;
        }
    }
}

TEST_F(AUHostOutputTest, SignalsEndTheToolWithTheirStatusAndNoTemporaryLeft) {
    // Half a minute of mono rendered a frame at a time: long enough to be
    // stopped in the middle.
    WriteTone(Path("long.wav"), 1, 30 * 44100);
    const std::string bundle = STEMVOLTA_BUNDLE_DIR;
    const std::vector<std::string> render = {bundle,        "render",  Path("long.wav"),
                                             Path("o.wav"), "--block", "1"};
    const std::vector<std::string> editor = {bundle, "editor", "--screenshot", Path("o.wav")};
    const std::string folder = dir;
    // While rendering: the temporary holds frames. Elsewhere (the editor
    // starting): the temporary exists.
    const auto rendering = [folder] { return TemporarySize(folder) > 65536; };
    const auto started = [folder] { return TemporarySize(folder) >= 0; };
    const struct {
        int signal;
        std::vector<std::string> args;
        std::function<bool()> ready;
        int status;
        const char* message;
    } cases[] = {
        {SIGINT, render, rendering, 130, "auhost: interrupted; "},
        {SIGTERM, render, rendering, 143, "auhost: interrupted; "},
        {SIGHUP, render, rendering, 129, "auhost: interrupted; "},
        {SIGTERM, editor, started, 143, "auhost: stopped ("},
    };
    for (const auto& c : cases) {
        ToolOptions options;
        options.signal = c.signal;
        options.ready = c.ready;
        options.timeoutSeconds = 60.0;
        const ToolResult r = RunOnOldFile(AUHOST_PATH, c.args, Path("o.wav"), options);
        EXPECT_TRUE(r.signalSent) << c.signal << "\n" << r.output;
        EXPECT_FALSE(r.timedOut) << c.signal << "\n" << r.output;
        EXPECT_EQ(c.status, r.status) << c.signal << "\n" << r.output;
        EXPECT_NE(std::string::npos, r.output.find(c.message)) << c.signal << "\n" << r.output;
    }
}

// Run in this process with every allocation after the first n refused, for
// every n up to one that lets the command reach its own failure: each run
// reports running out of memory or that failure, none throws.
TEST_F(AUHostOutputTest, OutOfMemoryIsReportedNotThrown) {
    const std::vector<std::string> args = {STEMVOLTA_BUNDLE_DIR,    "render", Path("in.wav"),
                                           "/no/such/folder/o.wav", "--set",  "Vocal=-6"};
    bool reachedTheEnd = false;
    int outOfMemory = 0;
    for (int allowed = 0; allowed < 10000 && !reachedTheEnd; ++allowed) {
        char text[4096] = {};
        std::FILE* err = fmemopen(text, sizeof text - 1, "w");
        ASSERT_NE(nullptr, err);
        int status = -1;
        int64_t refused = 0;
        {
            testsupport::AllocFailure failure(allowed);
            status = AUHostCommand::Run(args, stdout, err);
            refused = failure.Refused();
        }
        std::fclose(err);
        const std::string message = text;
        ASSERT_EQ(AUHostCommand::kFailed, status) << allowed << ": " << message;
        if (message.find("auhost: out of memory") != std::string::npos) {
            ++outOfMemory;
        } else {
            ASSERT_NE(std::string::npos, message.find("o.wav: cannot be written"))
                << allowed << ": " << message;
            reachedTheEnd = refused == 0;
        }
    }
    EXPECT_TRUE(reachedTheEnd);
    EXPECT_GT(outOfMemory, 3);
}

} // namespace
