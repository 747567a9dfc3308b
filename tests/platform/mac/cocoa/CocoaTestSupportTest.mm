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
constexpr const char* kNoteFolder = "STEMVOLTA_FRESH_PROCESS_NOTE";

TEST(InFreshProcess, RemovesTheTestBundleItMade) {
    // Made by the parent only: the child finds it in the environment.
    std::unique_ptr<testsupport::TempFolder> noteFolder;
    if (!std::getenv(kNoteFolder)) {
        noteFolder = std::make_unique<testsupport::TempFolder>("freshnote");
        ASSERT_TRUE(noteFolder->Ok());
        setenv(kNoteFolder, noteFolder->Path().c_str(), 1);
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
    noteFolder.reset();
    unsetenv(kNoteFolder);

    const std::string suffix = "/Editor.component/Resources/dummy.txt";
    ASSERT_GT(marker.size(), suffix.size()) << marker;
    ASSERT_EQ(marker.substr(marker.size() - suffix.size()), suffix);
    const std::string bundleFolder = marker.substr(0, marker.size() - suffix.size());
    struct stat info;
    // One that outlived the process is left for a look: this test did not
    // make it.
    EXPECT_NE(stat(bundleFolder.c_str(), &info), 0) << bundleFolder << " outlived the process";
}

} // namespace
