// The test support's own promises that the tests cannot see from inside:
// a fresh process leaves nothing behind in the file system.
#include "tests/platform/mac/cocoa/CocoaTestSupport.h"
#include "tests/support/UnusedDisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

using namespace cocoatest;

namespace {

// The folder the fresh process writes its bundle's resource folder in; the
// parent makes it and hands it down in the environment (the child runs this
// test's body again from the start).
constexpr const char *kNoteFolder = "STEMVOLTA_FRESH_PROCESS_NOTE";

TEST(InFreshProcess, RemovesTheTestBundleItMade) {
    if (!std::getenv(kNoteFolder)) {
        char folder[] = "/tmp/freshnote-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        setenv(kNoteFolder, folder, 1);
    }
    const std::string note = std::string(std::getenv(kNoteFolder)) + "/resources";
    InFreshProcess([note] {
        setenv("DISPLAY", UnusedDisplay().c_str(), 1);
        EditorUnit unit(true);
        ASSERT_NE(unit.Graphics(), nullptr);
        KIT_String marker;
        unit.Graphics()->ResourcePath(marker, "dummy.txt");
        std::ofstream(note) << marker.Get();
    });
    std::ifstream file(note);
    std::ostringstream text;
    text << file.rdbuf();
    const std::string marker = text.str();
    RemoveTree(std::getenv(kNoteFolder));
    unsetenv(kNoteFolder);

    const std::string suffix = "/Editor.component/Resources/dummy.txt";
    ASSERT_GT(marker.size(), suffix.size()) << marker;
    ASSERT_EQ(marker.substr(marker.size() - suffix.size()), suffix);
    const std::string bundleFolder = marker.substr(0, marker.size() - suffix.size());
    struct stat info;
    EXPECT_NE(stat(bundleFolder.c_str(), &info), 0) << bundleFolder << " outlived the process";
    RemoveTree(bundleFolder);
}

} // namespace
