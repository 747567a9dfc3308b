// OutputFile: the target changes only on Commit, and then to the whole new
// file with the old file's permissions; anything else leaves the folder as
// it was.
#include "tools/host/OutputFile.h"

#include "tests/tools/host/ToolProcess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

// Counts the process's umask calls: the umask is one setting for every
// thread, so setting it even for a moment, to read it, changes the
// permissions another thread's new file gets.
std::atomic<int> gUmaskCalls{0};

extern "C" mode_t umask(mode_t mask) noexcept {
    ++gUmaskCalls;
    return static_cast<mode_t>(syscall(SYS_umask, mask));
}

namespace {

using tooltest::ReadFile;

class OutputFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder.Path().empty());
        std::ofstream(Path("out.txt")) << "old";
        ASSERT_EQ(0, chmod(Path("out.txt").c_str(), 0640));
    }
    std::string Path(const std::string& name) const { return folder.Path(name); }

    tooltest::TempFolder folder{"output-file"};
    const std::string& dir = folder.Path();
};

TEST_F(OutputFileTest, CommitPutsTheWholeFileInPlaceWithTheOldPermissions) {
    std::string error;
    OutputFile file(Path("out.txt"));
    ASSERT_TRUE(file.Open(&error)) << error;
    // A hidden temporary beside the target.
    EXPECT_EQ(dir + "/.out.txt.", file.TempPath().substr(0, dir.size() + 10));
    std::ofstream(file.TempPath()) << "new";
    EXPECT_EQ("old", ReadFile(Path("out.txt")));
    ASSERT_TRUE(file.Commit(&error)) << error;
    EXPECT_EQ("new", ReadFile(Path("out.txt")));
    struct stat st;
    ASSERT_EQ(0, stat(Path("out.txt").c_str(), &st));
    EXPECT_EQ(0640u, st.st_mode & 07777);
    EXPECT_EQ(std::vector<std::string>{"out.txt"}, tooltest::ListFolder(dir));
}

TEST_F(OutputFileTest, NewFileGetsTheUmaskWhichStaysAsItWas) {
    const mode_t old = umask(027);
    gUmaskCalls = 0;
    std::string error;
    OutputFile file(Path("new.txt"));
    const bool opened = file.Open(&error);
    const bool committed = opened && file.Commit(&error);
    EXPECT_EQ(0, gUmaskCalls.load());
    umask(old);
    ASSERT_TRUE(committed) << error;
    struct stat st;
    ASSERT_EQ(0, stat(Path("new.txt").c_str(), &st));
    EXPECT_EQ(0640u, st.st_mode & 07777);
}

TEST_F(OutputFileTest, AnythingButCommitLeavesTheFolderAsItWas) {
    ASSERT_EQ(0, mkdir(Path("folder").c_str(), 0755));
    std::ofstream(Path("folder/inside")) << "x";
    const std::vector<std::string> before = tooltest::ListFolder(dir);
    std::string error;
    {
        // Written, then abandoned (an error or an exception on the way).
        OutputFile file(Path("out.txt"));
        ASSERT_TRUE(file.Open(&error)) << error;
        std::ofstream(file.TempPath()) << "half";
        OutputFile other(Path("new.txt"));
        ASSERT_TRUE(other.Open(&error)) << error;
    }
    {
        // Discarded, and a commit after it fails.
        OutputFile file(Path("out.txt"));
        ASSERT_TRUE(file.Open(&error)) << error;
        file.Discard();
        EXPECT_FALSE(file.Commit(&error));
    }
    // A rename the folder refuses: a folder of the target's name.
    OutputFile onFolder(Path("folder"));
    ASSERT_TRUE(onFolder.Open(&error)) << error;
    EXPECT_FALSE(onFolder.Commit(&error));
    EXPECT_NE(std::string::npos, error.find(Path("folder") + ": cannot be written (")) << error;
    EXPECT_EQ("old", ReadFile(Path("out.txt")));
    EXPECT_EQ(before, tooltest::ListFolder(dir));

    // No folder to make the temporary in.
    OutputFile nowhere(Path("missing/out.txt"));
    EXPECT_FALSE(nowhere.Open(&error));
    EXPECT_EQ(Path("missing/out.txt") + ": cannot be written (No such file or directory)", error);
}

} // namespace
