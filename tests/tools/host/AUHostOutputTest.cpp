// Outputs of auhost and stemvolta-render are whole or absent: a full disk
// (a file-size limit, as `ulimit -f` sets it), an unknown extension, a
// signal, a closed pipe, a crash or running out of memory leaves no new
// file, keeps an existing file of the output's name as it was, and ends
// with a message and a failing status. An output that is a FIFO or a
// device is written in place and stays one; a link is followed and kept.
#include "tests/support/AllocFailure.h"
#include "tests/support/XvfbServer.h"
#include "tests/tools/host/ToolProcess.h"
#include "toolkit/AudioFile.h"
#include "tools/host/AUHostCommand.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>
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
        {SIGQUIT, render, rendering, 131, "auhost: interrupted; "},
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

// The frames libsndfile decodes from path, read to the end (a FLAC written
// to a stream does not give its length in its header); -1 when it does not
// open.
long long DecodedFrames(const std::string& path) {
    SF_INFO info = {};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return -1;
    std::vector<float> block(4096 * static_cast<size_t>(info.channels));
    long long frames = 0;
    sf_count_t n;
    while ((n = sf_readf_float(file, block.data(), 4096)) > 0) frames += n;
    sf_close(file);
    return frames;
}

// A FIFO as the output: a reader takes the whole stream (a FLAC, a preset,
// a screenshot) and the FIFO is still one; a format that must seek back to its header is
// refused at once, naming the target, without waiting for a reader. A link
// to standard output writes there. A character device the test makes (the null device's numbers)
// takes a WAV and stays a device.
TEST_F(AUHostOutputTest, StreamOutputsAreWrittenInPlaceAndStayNodes) {
    const std::string bundle = STEMVOLTA_BUNDLE_DIR;
    const std::string models = STEMVOLTA_SOURCE_DIR "/plugin/resources";
    ASSERT_EQ(0, RunTool(AUHOST_PATH, {bundle, "save-preset", Path("plain.aupreset")}).status);
    const std::string preset = ReadFile(Path("plain.aupreset"));
    tooltest::TempFolder received("auhost-received");
    const std::string seekBack = ": cannot be written: a WAV or AIFF file is finished by seeking "
                                 "back to its header, which this stream (a pipe or terminal) does "
                                 "not allow";
    const struct {
        const char* program;
        std::vector<std::string> args; // the output last
        bool read;                     // a reader takes the stream
        int status;
        std::string message;
    } cases[] = {
        {AUHOST_PATH, {bundle, "render", Path("in.wav"), Path("s.flac")}, true, 0, ""},
        {AUHOST_PATH, {bundle, "save-preset", Path("s.aupreset")}, true, 0, ""},
        {AUHOST_PATH, {bundle, "editor", "--screenshot", Path("s.png")}, true, 0, ""},
        {AUHOST_PATH,
         {bundle, "render", Path("in.wav"), Path("s.wav")},
         false,
         1,
         Path("s.wav") + seekBack},
        {STEMVOLTA_RENDER_PATH,
         {"--models", models, Path("in.wav"), Path("t.wav")},
         false,
         1,
         Path("t.wav") + seekBack},
    };
    for (const auto& c : cases) {
        const std::string& fifo = c.args.back();
        ASSERT_EQ(0, mkfifo(fifo.c_str(), 0644)) << fifo;
        const std::vector<std::string> before = ListFolder(dir);
        std::string got;
        std::atomic<bool> ended{false};
        std::thread reader;
        if (c.read) reader = std::thread([&] { got = tooltest::ReadFifo(fifo, &ended); });
        ToolOptions options;
        options.timeoutSeconds = 60.0;
        const ToolResult r = RunTool(c.program, c.args, options);
        ended = true;
        if (reader.joinable()) reader.join();
        EXPECT_EQ(c.status, r.status) << fifo << "\n" << r.output;
        EXPECT_FALSE(r.timedOut) << fifo;
        EXPECT_NE(std::string::npos, r.output.find(c.message)) << c.message << "\n" << r.output;
        struct stat st;
        ASSERT_EQ(0, lstat(fifo.c_str(), &st)) << fifo;
        EXPECT_TRUE(S_ISFIFO(st.st_mode)) << fifo;
        EXPECT_EQ(before, ListFolder(dir)) << fifo;
        if (fifo == Path("s.aupreset")) {
            EXPECT_EQ(preset, got);
        }
        if (fifo == Path("s.png")) {
            EXPECT_EQ(0u, got.find("\x89PNG\r\n\x1a\n")) << got.size();
        }
        if (fifo == Path("s.flac")) {
            const std::string stream = received.Path("s.flac");
            std::ofstream(stream, std::ios::binary) << got;
            EXPECT_EQ(66150, DecodedFrames(stream));
            // Its header gives no length; auhost renders it whole in turn.
            const std::string again = received.Path("again.wav");
            const ToolResult back = RunTool(AUHOST_PATH, {bundle, "render", stream, again});
            EXPECT_EQ(0, back.status) << back.output;
            EXPECT_EQ(66150, DecodedFrames(again));
        }
    }

    // A link to the tool's standard output, as /dev/stdout is: a link of
    // /proc naming a pipe (the test's) by no path.
    ASSERT_EQ(0, symlink("/proc/self/fd/1", Path("stdout.aupreset").c_str()));
    const ToolResult out = RunTool(AUHOST_PATH, {bundle, "save-preset", Path("stdout.aupreset")});
    EXPECT_EQ(0, out.status) << out.output;
    // Standard error comes after (a sanitizer's report, say).
    EXPECT_EQ(preset, out.output.substr(0, preset.size()));
    struct stat link;
    ASSERT_EQ(0, lstat(Path("stdout.aupreset").c_str(), &link));
    EXPECT_TRUE(S_ISLNK(link.st_mode));

    const std::string device = Path("null.wav");
    if (mknod(device.c_str(), S_IFCHR | 0644, makedev(1, 3)) != 0)
        GTEST_SKIP() << "no character device could be made here (not root)";
    const std::vector<std::string> before = ListFolder(dir);
    const ToolResult r = RunTool(AUHOST_PATH, {bundle, "render", Path("in.wav"), device});
    EXPECT_EQ(0, r.status) << r.output;
    struct stat st;
    ASSERT_EQ(0, lstat(device.c_str(), &st));
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_EQ(makedev(1, 3), st.st_rdev);
    EXPECT_EQ(before, ListFolder(dir));
}

// A link as the output, through a chain of relative links: the file at its
// end is replaced whole and the links stay links; a dangling one makes the
// file it names; a loop is refused with the reason. A name of 255 bytes,
// as long as a folder entry can be, is written.
TEST_F(AUHostOutputTest, LinkOutputsAreFollowedAndKept) {
    const std::string bundle = STEMVOLTA_BUNDLE_DIR;
    const std::string models = STEMVOLTA_SOURCE_DIR "/plugin/resources";
    ASSERT_EQ(0, mkdir(Path("real").c_str(), 0755));
    ASSERT_EQ(0, mkdir(Path("links").c_str(), 0755));
    std::ofstream(Path("real/o.wav")) << kOld;
    ASSERT_EQ(0, symlink("../real/o.wav", Path("links/o.wav").c_str()));
    ASSERT_EQ(0, symlink("links/o.wav", Path("o.wav").c_str()));
    ASSERT_EQ(0, symlink("real/r.wav", Path("r.wav").c_str()));
    ASSERT_EQ(0, symlink("loop", Path("loop").c_str()));
    const std::string longName = std::string(251, 'l') + ".wav";
    const struct {
        const char* program;
        std::vector<std::string> args; // the output last
        std::string written;           // the file that gets the sound; "" for a failure
        const char* message;
    } cases[] = {
        {AUHOST_PATH, {bundle, "render", Path("in.wav"), Path("o.wav")}, Path("real/o.wav"), ""},
        {STEMVOLTA_RENDER_PATH,
         {"--models", models, Path("in.wav"), Path("r.wav")},
         Path("real/r.wav"),
         ""},
        {AUHOST_PATH, {bundle, "render", Path("in.wav"), Path(longName)}, Path(longName), ""},
        {AUHOST_PATH,
         {bundle, "save-preset", Path("loop")},
         "",
         "loop: cannot be written (Too many levels of symbolic links)"},
    };
    for (const auto& c : cases) {
        const ToolResult r = RunTool(c.program, c.args);
        EXPECT_EQ(c.written.empty() ? 1 : 0, r.status) << c.args.back() << "\n" << r.output;
        EXPECT_NE(std::string::npos, r.output.find(c.message)) << c.message << "\n" << r.output;
        if (!c.written.empty()) {
            EXPECT_EQ(66150, DecodedFrames(c.written)) << c.written;
        }
    }
    for (const char* link : {"o.wav", "links/o.wav", "r.wav", "loop"}) {
        struct stat st;
        ASSERT_EQ(0, lstat(Path(link).c_str(), &st)) << link;
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << link;
    }
    EXPECT_EQ((std::vector<std::string>{"o.wav", "r.wav"}), ListFolder(Path("real")));
    EXPECT_EQ(std::vector<std::string>{"o.wav"}, ListFolder(Path("links")));
}

// Ended the way a shell's pipeline or a crash ends a tool: an error
// message into a closed pipe (SIGPIPE) after a write failed, results into a
// closed pipe, or a crash (SIGKILL) while the component loads. Nothing new
// is left and a failed report fails the command.
TEST_F(AUHostOutputTest, ClosedPipesAndCrashesLeaveNothingNew) {
    const std::string bundle = STEMVOLTA_BUNDLE_DIR;
    {
        ToolOptions options;
        options.fileSizeLimit = 100000;
        options.stderrClosed = true;
        const ToolResult r = RunOnOldFile(
            AUHOST_PATH, {bundle, "render", Path("in.wav"), Path("o.wav")}, Path("o.wav"), options);
        EXPECT_EQ(1, r.status) << r.output;
    }
    const struct {
        const char* program;
        std::vector<std::string> args;
    } reports[] = {
        {AUHOST_PATH, {bundle, "info"}},
        {STEMVOLTA_RENDER_PATH, {"--help"}},
        {STEMVOLTA_EXPORT_PATH, {"--help"}},
    };
    for (const auto& c : reports) {
        ToolOptions options;
        options.stdoutClosed = true;
        const ToolResult r = RunTool(c.program, c.args, options);
        EXPECT_EQ(1, r.status) << c.program << "\n" << r.output;
        EXPECT_NE(std::string::npos,
                  r.output.find(": standard output: cannot be written (Broken pipe)"))
            << c.program << "\n"
            << r.output;
    }

    // A bundle whose property list is a FIFO: loading it waits there until
    // the test, once the tool has opened it, kills the tool.
    tooltest::TempFolder stalled("auhost-stalled");
    ASSERT_EQ(0, mkdir(stalled.Path("Resources").c_str(), 0755));
    const std::string plist = stalled.Path("Resources/Info-gnustep.plist");
    ASSERT_EQ(0, mkfifo(plist.c_str(), 0644));
    int writer = -1;
    ToolOptions options;
    options.signal = SIGKILL;
    options.timeoutSeconds = 30.0;
    options.ready = [&] {
        writer = open(plist.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        return writer >= 0;
    };
    const std::vector<std::vector<std::string>> commands = {
        {stalled.Path(), "render", Path("in.wav"), Path("o.wav")},
        {stalled.Path(), "editor", "--screenshot", Path("o.png")},
    };
    for (const auto& args : commands) {
        const ToolResult r = RunOnOldFile(AUHOST_PATH, args, args.back(), options);
        EXPECT_TRUE(r.signalSent) << r.output;
        EXPECT_EQ(128 + SIGKILL, r.status) << r.output;
        if (writer >= 0) close(writer);
        writer = -1;
    }
}

} // namespace
