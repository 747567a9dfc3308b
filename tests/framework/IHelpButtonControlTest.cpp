/*
 * Tests a help button and its static desktop opener. On a left click, the button hands its stored
 * path to whatever launcher was installed. OpenWithDesktop searches PATH for an executable
 * xdg-open and runs it with the path. The first fixture installs a launcher that records each path
 * into gOpened and clears the launcher afterwards. The second builds temporary folders holding
 * several xdg-open variants and restores PATH when it is done. Together they check that paths
 * arrive byte for byte, that overlong or null paths are refused, and which PATH entries the search
 * skips.
 */
#include "ControlTestKit.h"

#include "framework/IHelpButtonControl.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Every path the recording launcher received, in order; cleared when each test starts.
std::vector<std::string> gOpened;

bool RecordingLauncher(const char* path) {
    gOpened.push_back(path);
    return true;
}

class IHelpButtonControlTest : public ::testing::Test, public ControlFixture {
protected:
    IHelpButtonControlTest() {
        gOpened.clear();
        IHelpButtonControl::SetLauncher(RecordingLauncher);
    }
    // Clears the launcher so the recorder does not outlive the fixture.
    ~IHelpButtonControlTest() override { IHelpButtonControl::SetLauncher(nullptr); }

    // strip is declared before picture, so it exists when picture is built from it.
    std::unique_ptr<RAS_MemBitmap> strip = MakeFrameStrip(24, 24, 1);
    IBitmap picture{strip.get(), 24, 24, 1};
};

TEST_F(IHelpButtonControlTest, HandsThePathIntactAsOneArgument) {
    // Spaces, $HOME, quotes, backticks and a semicolon would be expanded or split by a shell; the
    // launcher must still get them unchanged.
    const char* path = "/tmp/My Manuals/$HOME \"quoted\" `x`; rm -rf ~/manual.pdf";
    IHelpButtonControl button(&plug, 5, 6, &picture, path);
    // The rect is the position plus the bitmap size: 5+24 = 29, 6+24 = 30.
    EXPECT_EQ(button.GetRECT(), IRECT(5, 6, 29, 30));
    IMouseMod left(true, false);
    button.OnMouseDown(10, 10, &left);
    EXPECT_EQ(gOpened, std::vector<std::string>({path}));
}

TEST_F(IHelpButtonControlTest, RefusesPathsOfTheBufferSizeOrMore) {
    IMouseMod left(true, false);
    // kPathSize - 1 characters plus the terminator exactly fill the buffer; one more character, or
    // far more, is refused, and a null path opens nothing.
    const std::string longest(IHelpButtonControl::kPathSize - 1, 'a');
    for (const std::string& path : {longest, longest + "b", std::string(5000, 'c')}) {
        IHelpButtonControl button(&plug, 0, 0, &picture, path.c_str());
        button.OnMouseDown(1, 1, &left);
    }
    IHelpButtonControl none(&plug, 0, 0, &picture, nullptr);
    none.OnMouseDown(1, 1, &left);
    ASSERT_EQ(gOpened.size(), 1u) << "only the 1023-byte path is taken";
    EXPECT_EQ(gOpened[0], longest);
}

// A temporary folder and PATH, both restored afterwards. Folders "bin"
// (an executable xdg-open script that writes its argument to "opened"),
// "plain" (a xdg-open that is not executable), "dirs" (a folder named
// xdg-open) and "empty".
class IHelpButtonDesktopOpener : public ::testing::Test {
protected:
    IHelpButtonDesktopOpener() {
        // Records whether PATH was set at all, so the destructor can restore an unset PATH as
        // unset.
        const char* saved = std::getenv("PATH");
        mHadPath = saved != nullptr;
        if (saved) mPath = saved;
        if (!mFolder.Ok()) return;
        for (const char* sub : {"/bin", "/plain", "/dirs", "/dirs/xdg-open", "/empty"})
            mkdir((root + sub).c_str(), 0755);
        // The script writes to opened.part and then moves it to opened, so WaitFor never reads a
        // half-written file.
        const std::string part = root + "/opened.part";
        const std::string script = "#!/bin/sh\nprintf '%s' \"$1\" > '" + part + "' && /bin/mv '" +
                                   part + "' '" + root + "/opened'\n";
        Write(root + "/bin/xdg-open", script, 0755);
        // The same script with mode 0644, which is not executable.
        Write(root + "/plain/xdg-open", script, 0644);
    }
    ~IHelpButtonDesktopOpener() override {
        if (mHadPath)
            setenv("PATH", mPath.c_str(), 1);
        else
            unsetenv("PATH");
    }

    static void Write(const std::string& file, const std::string& text, mode_t mode) {
        // The temporary stream is flushed and closed at the end of this statement, before chmod
        // runs.
        std::ofstream(file) << text;
        chmod(file.c_str(), mode);
    }
    // The file's text once it appears; "" after 10 s without it.
    static std::string WaitFor(const std::string& file) {
        // 1000 tries at 10 ms each give the 10 s limit.
        for (int i = 0; i < 1000; ++i) {
            std::ifstream in(file);
            if (in) return std::string(std::istreambuf_iterator<char>(in), {});
            usleep(10000);
        }
        return "";
    }

private:
    // Declared before root, so root reads the path of a folder that already exists.
    testsupport::TempFolder mFolder{"help-opener"};

protected:
    const std::string root = mFolder.Path();

private:
    bool mHadPath = false;
    std::string mPath;
};

TEST_F(IHelpButtonDesktopOpener, RunsTheOpenerFoundInPathWithThePathIntact) {
    ASSERT_FALSE(root.empty());
    // Skipped on the way: a relative and an empty entry, a folder without
    // the opener, one where it is not executable, one where it is a folder.
    const std::string path =
        "bin::" + root + "/empty:" + root + "/plain:" + root + "/dirs:" + root + "/bin";
    setenv("PATH", path.c_str(), 1);
    const char* manual = "/tmp/My Manuals/$HOME \"quoted\" x.pdf";
    EXPECT_TRUE(IHelpButtonControl::OpenWithDesktop(manual));
    // errno is reset so ECHILD can only come from this waitpid, whose -1 shows the opener's
    // process was already reaped.
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "no child of ours is left";
    EXPECT_EQ(errno, ECHILD);
    EXPECT_EQ(WaitFor(root + "/opened"), manual);
}

TEST_F(IHelpButtonDesktopOpener, FalseWithoutAnOpenerInPath) {
    ASSERT_FALSE(root.empty());
    // Saves the working directory so it can be restored after the relative-entry cases.
    char saved[PATH_MAX];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    // From the temporary folder "bin" names the working opener, relatively.
    ASSERT_EQ(chdir(root.c_str()), 0);
    // Every one of these must give false, including bin and :bin, even though from this directory
    // they name the working script.
    for (const std::string& path :
         {std::string("/nonexistent-folder"), std::string(""), std::string("bin"),
          std::string(":bin"), root + "/empty", root + "/plain", root + "/dirs"}) {
        setenv("PATH", path.c_str(), 1);
        EXPECT_FALSE(IHelpButtonControl::OpenWithDesktop("/tmp/x.pdf")) << "PATH=" << path;
    }
    ASSERT_EQ(chdir(saved), 0);
    setenv("PATH", (root + "/bin").c_str(), 1);
    // A null path returns false; the pause that follows gives a wrongly started opener time to
    // write its file.
    EXPECT_FALSE(IHelpButtonControl::OpenWithDesktop(nullptr));
    usleep(200000);
    EXPECT_FALSE(std::ifstream(root + "/opened")) << "the opener never ran";
}

} // namespace
