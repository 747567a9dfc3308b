// The copies tests make of bundles and models: every byte, the permission
// bits and links as links; nothing written outside the copy, and a source
// that holds a FIFO refused without waiting on it.
#include "tests/support/CopyFiles.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::CopyFile;
using testsupport::CopyFolder;

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Write(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary);
    out << data;
    return out.good();
}

std::string LinkText(const std::string& path) {
    char text[256];
    const ssize_t n = readlink(path.c_str(), text, sizeof text);
    return n < 0 ? std::string() : std::string(text, static_cast<size_t>(n));
}

mode_t Mode(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 ? info.st_mode : 0;
}

class CopyFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.Ok());
        from = folder.Path("from");
        to = folder.Path("to");
        // Larger than one read, with zero bytes inside.
        for (int i = 0; i < 300000; ++i) big += static_cast<char>(i * 7 % 251);
        ASSERT_EQ(0, mkdir(from.c_str(), 0755));
        ASSERT_EQ(0, mkdir((from + "/Resources").c_str(), 0750));
        ASSERT_TRUE(Write(from + "/Resources/model.bin", big));
        ASSERT_TRUE(Write(from + "/run", "#!\n"));
        ASSERT_EQ(0, chmod((from + "/run").c_str(), 0750));
        ASSERT_TRUE(Write(folder.Path("outside.txt"), "outside"));
        ASSERT_EQ(0, symlink("../outside.txt", (from + "/outside").c_str()));
        ASSERT_EQ(0, symlink("nowhere", (from + "/Resources/dangling").c_str()));
    }

    testsupport::TempFolder folder{"copy-files"};
    std::string from, to, big;
};

TEST_F(CopyFilesTest, FolderCopiesEveryByteModeAndLink) {
    ASSERT_TRUE(CopyFolder(from, to));
    EXPECT_EQ(big, Read(to + "/Resources/model.bin"));
    EXPECT_EQ("#!\n", Read(to + "/run"));
    EXPECT_EQ(07777 & Mode(from + "/run"), 07777 & Mode(to + "/run"));
    EXPECT_TRUE(S_ISDIR(Mode(to + "/Resources")));
    for (const char* link : {"/outside", "/Resources/dangling"}) {
        EXPECT_TRUE(S_ISLNK(Mode(to + link))) << link;
        EXPECT_EQ(LinkText(from + link), LinkText(to + link)) << link;
    }
    EXPECT_EQ("outside", Read(folder.Path("outside.txt")));
}

TEST_F(CopyFilesTest, RefusesWhatItCannotCopyWhole) {
    // An existing target is not merged into.
    ASSERT_EQ(0, mkdir(to.c_str(), 0700));
    ASSERT_TRUE(Write(to + "/run", "mine"));
    EXPECT_FALSE(CopyFolder(from, to));
    EXPECT_EQ("mine", Read(to + "/run"));

    // A FIFO, as a folder's entry or named itself, fails without a wait for
    // a writer.
    ASSERT_EQ(0, mkfifo((from + "/Resources/fifo").c_str(), 0600));
    EXPECT_FALSE(CopyFolder(from, folder.Path("with-fifo")));
    EXPECT_FALSE(CopyFile(from + "/Resources/fifo", folder.Path("fifo-copy")));
    // A folder is not a file, a file not a folder, and a missing source is
    // neither.
    EXPECT_FALSE(CopyFile(from, folder.Path("file")));
    EXPECT_FALSE(CopyFolder(from + "/run", folder.Path("folder")));
    EXPECT_FALSE(CopyFolder(from + "/none", folder.Path("none")));
}

TEST_F(CopyFilesTest, FileCopyReplacesALongerFileWhole) {
    const std::string target = folder.Path("target");
    ASSERT_TRUE(Write(target, big + big));
    ASSERT_TRUE(CopyFile(from + "/run", target));
    EXPECT_EQ("#!\n", Read(target));
}

} // namespace
