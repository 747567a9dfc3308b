/*
 * Tests TempFolder, which makes a folder with mode 0700 under TMPDIR or a given parent, names it
 * from a prefix and a dash, and removes it with all its contents on Remove or when the object
 * goes. ScopedEnv points TMPDIR at a test's own folder for one scope only. Failing cases run
 * inside EXPECT_NONFATAL_FAILURE, so the failure the constructor reports is caught and checked.
 * Files planted beforehand must then still exist. The link cases check that removal deletes the
 * links themselves and never what they point to.
 */
#include "tests/support/TempFolder.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::ScopedEnv;
using testsupport::TempFolder;

// lstat, not stat, so a link counts as existing even when it dangles. An empty path, as a failed
// folder gives, is false.
bool Exists(const std::string& path) {
    struct stat st;
    return !path.empty() && lstat(path.c_str(), &st) == 0;
}

// True only when both the open and the close succeed; the close also catches a write that could
// not be flushed.
bool WriteFile(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    std::fputs("kept", f);
    return std::fclose(f) == 0;
}

TEST(TempFolderTest, MakesAPrivateFolderUnderTmpdir) {
    TempFolder outer("outer");
    ASSERT_TRUE(outer.Ok());
    std::string made;
    {
        const ScopedEnv tmpdir("TMPDIR", outer.Path());
        TempFolder folder("made");
        ASSERT_TRUE(folder.Ok()) << folder.Error();
        made = folder.Path();
        // The path must begin with the parent, a slash, the prefix and a dash; 6 is the length of
        // "/made-".
        EXPECT_EQ(outer.Path() + "/made-", made.substr(0, outer.Path().size() + 6));
        struct stat st;
        ASSERT_EQ(0, stat(made.c_str(), &st));
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        // Only the permission bits are compared: no one but the owner may read, write or enter.
        EXPECT_EQ(0700u, st.st_mode & 0777u);
        EXPECT_EQ(made + "/a.wav", folder.Path("a.wav"));
        EXPECT_EQ("", folder.Error());
    }
    // The folder is gone once its object has left the scope.
    EXPECT_FALSE(Exists(made));
}

// A folder that cannot be made fails the test, names itself "" and, when it
// goes, removes nothing: not the parent it was asked for, nor anything in it.
struct FailCase {
    const char* name;
    const char* prefix;
    const char* parent; // under the test's own folder; nullptr: via TMPDIR
    const char* tmpdir; // under the test's own folder
};

// Lets gtest show a failing case by its name rather than by its raw bytes.
void PrintTo(const FailCase& c, std::ostream* out) {
    *out << c.name;
}

class TempFolderFailTest : public testing::TestWithParam<FailCase> {};

TEST_P(TempFolderFailTest, FailsTheTestAndRemovesNothing) {
    const FailCase& c = GetParam();
    TempFolder home("home");
    ASSERT_TRUE(home.Ok());
    ASSERT_TRUE(WriteFile(home.Path("keep.txt")));
    ASSERT_EQ(0, mkdir(home.Path("sub").c_str(), 0700));
    ASSERT_TRUE(WriteFile(home.Path("sub/keep.txt")));

    bool ok = true;
    // The "?" values stay only if the block never ran; a failed folder must overwrite them with
    // "".
    std::string path = "?", file = "?", error;
    bool removed = false;
    {
        // TMPDIR is set in every case, to the home folder unless the case names another, so no
        // case can reach the real temporary folder.
        const ScopedEnv tmpdir("TMPDIR", c.tmpdir ? home.Path(c.tmpdir) : home.Path());
        const std::string parent = c.parent ? home.Path(c.parent) : "";
        // The constructor must report a nonfatal failure with this text. The outcomes are copied
        // out of the block so they can be checked after the macro.
        EXPECT_NONFATAL_FAILURE(
            {
                TempFolder folder(c.prefix, parent);
                ok = folder.Ok();
                path = folder.Path();
                file = folder.Path("out.wav");
                error = folder.Error();
                removed = folder.Remove();
            },
            "cannot make a temporary folder");
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ("", path);
    EXPECT_EQ("", file);
    // The error must name the prefix that was asked for.
    EXPECT_NE(std::string::npos, error.find(c.prefix)) << error;
    EXPECT_TRUE(removed); // nothing to remove
    EXPECT_TRUE(Exists(home.Path("keep.txt")));
    EXPECT_TRUE(Exists(home.Path("sub/keep.txt")));
}

// Each case's name becomes its test name, so the names must differ and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, TempFolderFailTest,
                         testing::Values(
                             // The parent exists; the folder's own name leads nowhere.
                             FailCase{"NameInAMissingFolder", "no-such-folder/t", ".", nullptr},
                             FailCase{"ParentMissing", "t", "missing", nullptr},
                             FailCase{"ParentIsAFile", "t", "keep.txt", nullptr},
                             FailCase{"TmpdirMissing", "t", nullptr, "missing"},
                             FailCase{"TmpdirIsAFile", "t", nullptr, "sub/keep.txt"}),
                         [](const testing::TestParamInfo<FailCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(TempFolderTest, RemovesNestedContentButNotWhatLinksPointTo) {
    TempFolder outside("outside");
    ASSERT_TRUE(outside.Ok());
    ASSERT_TRUE(WriteFile(outside.Path("keep.txt")));
    ASSERT_EQ(0, mkdir(outside.Path("sub").c_str(), 0700));
    ASSERT_TRUE(WriteFile(outside.Path("sub/keep.txt")));

    std::string made;
    {
        TempFolder folder("inside");
        ASSERT_TRUE(folder.Ok());
        made = folder.Path();
        ASSERT_EQ(0, mkdir(folder.Path("a").c_str(), 0700));
        ASSERT_EQ(0, mkdir(folder.Path("a/b").c_str(), 0700));
        ASSERT_EQ(0, mkdir(folder.Path("a/b/empty").c_str(), 0700));
        ASSERT_TRUE(WriteFile(folder.Path("a/b/deep.txt")));
        ASSERT_TRUE(WriteFile(folder.Path("a/.hidden")));
        ASSERT_EQ(0, mkfifo(folder.Path("a/fifo").c_str(), 0600));
        ASSERT_TRUE(WriteFile(folder.Path("locked.txt")));
        // Mode 0 on a file does not stop its removal, since unlinking depends on the folder's
        // permissions.
        ASSERT_EQ(0, chmod(folder.Path("locked.txt").c_str(), 0));
        // Links to the outside folder, to a file in it, and one that
        // points nowhere.
        ASSERT_EQ(0, symlink(outside.Path().c_str(), folder.Path("to-outside").c_str()));
        ASSERT_EQ(0, symlink(outside.Path("sub").c_str(), folder.Path("a/b/to-sub").c_str()));
        ASSERT_EQ(0, symlink(outside.Path("keep.txt").c_str(), folder.Path("a/to-file").c_str()));
        ASSERT_EQ(0, symlink("/no/such/target", folder.Path("dangling").c_str()));
        // Remove must take the whole tree, the fifo and the hidden file included, without
        // following any of the four links.
        EXPECT_TRUE(folder.Remove());
        EXPECT_FALSE(Exists(made));
        EXPECT_EQ("", folder.Path());
        EXPECT_TRUE(folder.Remove()); // once only
    }
    EXPECT_FALSE(Exists(made));
    EXPECT_TRUE(Exists(outside.Path("keep.txt")));
    EXPECT_TRUE(Exists(outside.Path("sub/keep.txt")));
}

// A folder replaced by a link after it was made: the link goes, not what it
// points to.
TEST(TempFolderTest, AFolderReplacedByALinkRemovesOnlyTheLink) {
    TempFolder outside("outside");
    ASSERT_TRUE(outside.Ok());
    ASSERT_TRUE(WriteFile(outside.Path("keep.txt")));
    std::string made;
    {
        TempFolder folder("replaced");
        ASSERT_TRUE(folder.Ok());
        made = folder.Path();
        // The folder is swapped for a link to outside under the same path before the destructor
        // runs.
        ASSERT_EQ(0, rmdir(made.c_str()));
        ASSERT_EQ(0, symlink(outside.Path().c_str(), made.c_str()));
    }
    EXPECT_FALSE(Exists(made));
    // keep.txt survives because only the link went, not the folder it pointed to.
    EXPECT_TRUE(Exists(outside.Path("keep.txt")));
}

} // namespace
