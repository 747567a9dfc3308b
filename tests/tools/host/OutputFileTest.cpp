// OutputFile: the target changes only on Commit, and then to the whole new
// file with the old file's permissions; anything else leaves the folder as
// it was. A stream (a FIFO, a device) is written in place and stays what it
// was; a link is followed and stays a link.
#include "tools/host/OutputFile.h"

#include "tests/tools/host/ToolProcess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <thread>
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
    EXPECT_EQ(dir + "/.", file.TempPath().substr(0, dir.size() + 2));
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
    // A rename the folder refuses: a folder of the target's name (which a
    // check finds first).
    OutputFile onFolder(Path("folder"));
    EXPECT_FALSE(onFolder.Check(&error));
    EXPECT_EQ(Path("folder") + ": cannot be written (Is a directory)", error);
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

// Every byte written to a FIFO reaches its reader, in order, and the FIFO
// is still one after Commit and after Discard; a character device the
// test makes (the null device's numbers, so nothing lands anywhere) stays
// a device. Neither is ever registered for removal or renamed over.
TEST_F(OutputFileTest, StreamsAreWrittenInPlaceAndStayWhatTheyWere) {
    std::string text;
    for (int i = 0; i < 20000; ++i) text += std::to_string(i) + "\n"; // past a pipe's buffer
    const std::string fifo = Path("fifo");
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0644));
    const bool device = mknod(Path("null").c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0;
    const std::vector<std::string> before = tooltest::ListFolder(dir);
    for (const bool commit : {true, false}) {
        std::string got;
        std::atomic<bool> written{false};
        std::thread reader([&] { got = tooltest::ReadFifo(fifo, &written); });
        std::string error;
        {
            OutputFile file(fifo);
            ASSERT_TRUE(file.Check(&error)) << error;
            // A FIFO cannot take a format that seeks back, known before it
            // is waited on.
            EXPECT_FALSE(file.CanSeek(&error));
            EXPECT_EQ(fifo + ": cannot be written: a WAV or AIFF file is finished by seeking back "
                             "to its header, which this stream (a pipe or terminal) does not "
                             "allow; name a regular file, or a .flac",
                      error);
            ASSERT_TRUE(file.Open(&error)) << error;
            EXPECT_TRUE(file.IsStream());
            std::ofstream(file.TempPath()) << text;
            if (commit) {
                EXPECT_TRUE(file.Commit(&error)) << error;
            } else {
                file.Discard();
            }
        }
        written = true;
        reader.join();
        EXPECT_TRUE(text == got) << commit << ": " << got.size() << " of " << text.size()
                                 << " bytes came through";
        struct stat st;
        ASSERT_EQ(0, lstat(fifo.c_str(), &st));
        EXPECT_TRUE(S_ISFIFO(st.st_mode)) << commit;
    }
    if (device) {
        std::string error;
        OutputFile file(Path("null"));
        ASSERT_TRUE(file.Open(&error)) << error;
        EXPECT_TRUE(file.CanSeek(&error));
        std::ofstream(file.TempPath()) << text;
        ASSERT_TRUE(file.Commit(&error)) << error;
        struct stat st;
        ASSERT_EQ(0, lstat(Path("null").c_str(), &st));
        EXPECT_TRUE(S_ISCHR(st.st_mode));
        EXPECT_EQ(makedev(1, 3), st.st_rdev);
    }
    EXPECT_EQ(before, tooltest::ListFolder(dir));
    if (!device) GTEST_SKIP() << "no character device could be made here (not root)";
}

// A writer that seeks back (a WAV or AIFF header) is refused a FIFO by
// Check and by Open, and a terminal by Open, with the reason and before
// anything is written; a regular file takes it.
TEST_F(OutputFileTest, AWriterThatSeeksIsRefusedStreamsThatCannot) {
    const std::string fifo = Path("fifo");
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0644));
    // A reader already there: an Open that went ahead would not wait.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    const char* slave = terminal >= 0 && grantpt(terminal) == 0 && unlockpt(terminal) == 0
                            ? ptsname(terminal)
                            : nullptr;
    ASSERT_TRUE(slave) << "no terminal for the test";
    ASSERT_EQ(0, symlink(slave, Path("tty").c_str()));
    const std::string reason = ": cannot be written: a WAV or AIFF file is finished by seeking "
                               "back to its header, which this stream (a pipe or terminal) does "
                               "not allow; name a regular file, or a .flac";
    const struct {
        std::string path;
        bool checked; // Check already refuses it
    } cases[] = {{fifo, true}, {Path("tty"), false}};
    for (const auto& c : cases) {
        std::string error;
        OutputFile file(c.path, true);
        EXPECT_EQ(!c.checked, file.Check(&error)) << c.path;
        if (c.checked) {
            EXPECT_EQ(c.path + reason, error);
        }
        error.clear();
        EXPECT_FALSE(file.Open(&error)) << c.path;
        EXPECT_EQ(c.path + reason, error);
        EXPECT_FALSE(file.IsStream()) << c.path;
        EXPECT_EQ("", file.TempPath()) << c.path;
    }
    char byte;
    EXPECT_EQ(0, read(reader, &byte, 1)); // every writer gone, nothing written
    close(reader);
    close(terminal);
    struct stat st;
    ASSERT_EQ(0, lstat(fifo.c_str(), &st));
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    std::string error;
    OutputFile regular(Path("out.txt"), true);
    ASSERT_TRUE(regular.Check(&error)) << error;
    ASSERT_TRUE(regular.Open(&error)) << error;
    std::ofstream(regular.TempPath()) << "new";
    ASSERT_TRUE(regular.Commit(&error)) << error;
    EXPECT_EQ("new", ReadFile(Path("out.txt")));
}

// A chain of links, relative to their own folders, is followed to the file
// it ends at, which is replaced whole with the temporary beside it; the
// links stay links. A dangling link makes the file it names; a loop, or a
// link into a missing folder, is refused with the reason.
TEST_F(OutputFileTest, LinksAreFollowedAndKept) {
    ASSERT_EQ(0, mkdir(Path("real").c_str(), 0755));
    ASSERT_EQ(0, mkdir(Path("links").c_str(), 0755));
    std::ofstream(Path("real/file.txt")) << "old";
    ASSERT_EQ(0, chmod(Path("real/file.txt").c_str(), 0600));
    ASSERT_EQ(0, symlink("../real/file.txt", Path("links/first").c_str()));
    ASSERT_EQ(0, symlink("links/first", Path("second").c_str()));
    ASSERT_EQ(0, symlink(Path("real/new.txt").c_str(), Path("dangling").c_str()));
    ASSERT_EQ(0, symlink("loop-b", Path("loop-a").c_str()));
    ASSERT_EQ(0, symlink("loop-a", Path("loop-b").c_str()));
    ASSERT_EQ(0, symlink("missing/x.txt", Path("nowhere").c_str()));
    const struct {
        const char* name;
        const char* file; // what the link leads to, under dir
        int errnum;       // 0: written
    } cases[] = {
        {"second", "real/file.txt", 0},
        {"dangling", "real/new.txt", 0},
        {"loop-a", nullptr, ELOOP},
        {"nowhere", nullptr, ENOENT},
    };
    for (const auto& c : cases) {
        std::string error;
        OutputFile file(Path(c.name));
        if (c.errnum != 0) {
            EXPECT_FALSE(file.Check(&error)) << c.name;
            EXPECT_FALSE(file.Open(&error)) << c.name;
            EXPECT_EQ(OutputFile::CannotWrite(Path(c.name), c.errnum), error);
            continue;
        }
        ASSERT_TRUE(file.Check(&error)) << error;
        ASSERT_TRUE(file.Open(&error)) << error;
        EXPECT_FALSE(file.IsStream());
        // The temporary is beside the file, not the link.
        const std::string temp = file.TempPath();
        char* folderOfTemp = realpath(temp.substr(0, temp.rfind('/')).c_str(), nullptr);
        char* real = realpath(Path("real").c_str(), nullptr);
        EXPECT_STREQ(real, folderOfTemp) << c.name;
        std::free(folderOfTemp);
        std::free(real);
        std::ofstream(file.TempPath()) << "new";
        ASSERT_TRUE(file.Commit(&error)) << error;
        EXPECT_EQ("new", ReadFile(Path(c.file))) << c.name;
    }
    for (const char* link : {"links/first", "second", "dangling", "loop-a", "nowhere"}) {
        struct stat st;
        ASSERT_EQ(0, lstat(Path(link).c_str(), &st)) << link;
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << link;
    }
    struct stat st;
    ASSERT_EQ(0, stat(Path("real/file.txt").c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 07777);
    EXPECT_EQ((std::vector<std::string>{"file.txt", "new.txt"}),
              tooltest::ListFolder(Path("real")));
}

// A name as long as a folder entry can be (255 bytes) is written: the
// temporary's name does not grow with the target's.
TEST_F(OutputFileTest, LongestNameIsWritten) {
    const std::string name = std::string(251, 'n') + ".wav";
    std::string error;
    OutputFile file(Path(name));
    ASSERT_TRUE(file.Open(&error)) << error;
    std::ofstream(file.TempPath()) << "new";
    ASSERT_TRUE(file.Commit(&error)) << error;
    EXPECT_EQ("new", ReadFile(Path(name)));
}

} // namespace
