/*
 * Checks how IGraphicsFolder turns names into file paths. ResourcePath finds a file in its folder
 * by the last component of the requested name, and leaves the output text alone when nothing
 * matches. ResourcesFolderPath asks for "dummy.txt" and strips that name and its slash from the
 * answer. OSLoadBitmap reduces a picture name to a png base name before the lookup, then hands the
 * found path to the picture loader. FixedPathGraphics replaces the lookup to test the string
 * handling without files, and TempFolder makes real files for the other tests.
 */
#include "framework/IGraphicsFolder.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A context whose platform lookup answers with a fixed path (or nothing), to
// pin the folder arithmetic independently of the file system.
class FixedPathGraphics : public IGraphicsFolder {
public:
    // Built with no folder; every lookup goes through the override below.
    explicit FixedPathGraphics(const char* path) : IGraphicsFolder(nullptr), mPath(path) {}
    // Records the name asked for and writes out only when a path was given, so a null path leaves
    // out as it was.
    void ResourcePath(KIT_String& out, const char* fileName) override {
        lastName = fileName;
        if (mPath) out.Set(mPath);
    }
    std::string lastName;

private:
    const char* mPath;
};

struct FolderCase {
    const char* markerPath; // null: the marker is not found
    const char* folder;
};

class ResourcesFolderPathTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(ResourcesFolderPathTest, StripsTheMarkerName) {
    FixedPathGraphics graphics(GetParam().markerPath);
    // Filled beforehand to show that ResourcesFolderPath replaces the text even when the marker is
    // missing, where ResourcePath would keep it.
    KIT_String out("previous contents");
    graphics.ResourcesFolderPath(out);
    EXPECT_STREQ(GetParam().folder, out.Get());
    // The marker asked for is dummy.txt in every case.
    EXPECT_EQ("dummy.txt", graphics.lastName);
}

// Each case strips the 10 characters of "/dummy.txt" from the answer; an answer that is shorter,
// or missing, gives an empty string.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResourcesFolderPathTest,
    ::testing::Values(FolderCase{"/Library/Audio/Plug-Ins/Components/QX Stemvolta.component/"
                                 "Contents/Resources/dummy.txt",
                                 "/Library/Audio/Plug-Ins/Components/QX Stemvolta.component/"
                                 "Contents/Resources"},
                      FolderCase{"x/dummy.txt", "x"}, // 11 characters: one left
                      FolderCase{"/dummy.txt", ""},   // exactly 10 characters
                      FolderCase{"dummy.txt", ""},    // shorter than the suffix
                      FolderCase{nullptr, ""}));      // marker missing

// A temporary folder with files and folders made in it on request.
class TempFolder {
public:
    std::string Touch(const std::string& name) {
        const std::string full = folder.Path(name);
        // Writes one byte so the file is not empty; the path is returned even if opening failed.
        if (FILE* f = std::fopen(full.c_str(), "wb")) {
            std::fputs("x", f);
            std::fclose(f);
        }
        return full;
    }
    std::string Dir(const std::string& name) {
        const std::string full = folder.Path(name);
        // Owner-only permissions. A failure is not reported here and shows later as a missing
        // folder.
        mkdir(full.c_str(), 0700);
        return full;
    }

private:
    // Declared before path so it is made first: path is initialised from it, and members start in
    // declaration order.
    testsupport::TempFolder folder{"igraphics-test"};

public:
    const std::string path = folder.Path();
};

TEST(IGraphicsFolderTest, FindsFilesByTheLastComponentOfTheirName) {
    TempFolder tmp;
    ASSERT_FALSE(tmp.path.empty());
    const std::string model = tmp.Touch("dnn-model-source0.model");
    const std::string manual = tmp.Touch("QX-Stemvolta_manual-EN.pdf");
    const std::string noType = tmp.Touch("README");
    // The context searches this one folder, which holds the three files and no subfolders.
    IGraphicsFolder graphics(tmp.path.c_str());

    KIT_String out;
    graphics.ResourcePath(out, "dnn-model-source0.model");
    EXPECT_EQ(model, out.Get());
    // Only the last component counts, so the manual/ prefix plays no part in the search.
    graphics.ResourcePath(out, "manual/QX-Stemvolta_manual-EN.pdf");
    EXPECT_EQ(manual, out.Get());
    graphics.ResourcePath(out, "README");
    EXPECT_EQ(noType, out.Get());
}

TEST(IGraphicsFolderTest, LeavesTheTextAloneWhenNothingMatches) {
    TempFolder tmp;
    ASSERT_FALSE(tmp.path.empty());
    // A directory with a matching name must not be taken for a resource file.
    tmp.Dir("folder.model"); // a directory is not a resource file
    IGraphicsFolder graphics(tmp.path.c_str());
    // With no folder, nothing can be found.
    IGraphicsFolder noFolder(nullptr);

    // Each miss, including the empty name and a bare type, must keep out's text.
    for (const char* name : {"missing.txt", "folder.model", "", ".txt"}) {
        KIT_String out("kept");
        graphics.ResourcePath(out, name);
        EXPECT_STREQ("kept", out.Get()) << name;
        noFolder.ResourcePath(out, name);
        EXPECT_STREQ("kept", out.Get()) << name;
    }
    KIT_String out("kept");
    graphics.ResourcePath(out, nullptr);
    EXPECT_STREQ("kept", out.Get());
}

TEST(IGraphicsFolderTest, ResourcesFolderIsTheFolderOfTheMarker) {
    TempFolder tmp;
    ASSERT_FALSE(tmp.path.empty());
    const std::string resources = tmp.Dir("Contents");
    tmp.Dir("Contents/Resources");
    tmp.Touch("Contents/Resources/dummy.txt");

    // The folder is given with a trailing slash; the answer has neither that slash nor the marker
    // name.
    IGraphicsFolder graphics((tmp.path + "/Contents/Resources/").c_str());
    KIT_String out;
    graphics.ResourcesFolderPath(out);
    EXPECT_EQ(tmp.path + "/Contents/Resources", out.Get());

    // Contents holds no dummy.txt at its own level, so the result is empty and replaces the
    // earlier answer in out.
    IGraphicsFolder withoutMarker(resources.c_str());
    withoutMarker.ResourcesFolderPath(out);
    EXPECT_STREQ("", out.Get());
}

} // namespace

namespace {

// Picture names reach the platform as the plug-in writes them; only the base
// name of a png file is looked up.
TEST(IGraphicsFolderPictures, LooksUpTheBaseNameOfAPngFile) {
    // Only the part after the last slash is looked up. A type in capitals becomes lower case, a
    // name without a type gets .png, and a dot in a folder name is not a type. Other types, or an
    // empty base name, mean no lookup at all.
    const struct {
        const char* name;
        const char* lookedUp; // "" when nothing is looked up
    } cases[] = {
        {"resources/img/blue-knob.png", "blue-knob.png"},
        {"resources/img/LOGO.PNG", "LOGO.png"},
        {"plain", "plain.png"},
        {"a.b/c", "c.png"},
        {"resources/img/photo.jpg", ""},
        {"resources/img/.png", ""},
        {"folder/", ""},
    };
    for (const auto& c : cases) {
        FixedPathGraphics graphics(nullptr);
        // With a null path the lookup finds nothing, so no picture loads, and only lastName shows
        // what was asked for.
        EXPECT_EQ(graphics.OSLoadBitmap(1, c.name), nullptr); // nothing to load
        EXPECT_EQ(graphics.lastName, c.lookedUp) << c.name;
    }
}

std::string gLoadedPath;
// Loader hook: keeps the path it was given and loads nothing.
RAS_IBitmap* RecordPath(const char* path) {
    gLoadedPath = path;
    return nullptr;
}
} // namespace

TEST(IGraphicsFolderTest, PicturesAreFoundWithOrWithoutTheirTypeAndFolders) {
    TempFolder tmp;
    ASSERT_FALSE(tmp.path.empty());
    const std::string knob = tmp.Touch("knob.png");
    IGraphicsFolder graphics(tmp.path.c_str());
    graphics.SetPictureLoader(RecordPath);
    // All three forms reach the same knob.png at the top of the folder.
    for (const char* name : {"knob", "knob.png", "resources/img/knob.png"}) {
        gLoadedPath.clear();
        graphics.OSLoadBitmap(1, name);
        EXPECT_EQ(knob, gLoadedPath) << name;
    }
    gLoadedPath.clear();
    // A missing file never reaches the loader, so the recorded path stays empty.
    graphics.OSLoadBitmap(1, "resources/img/missing.png");
    EXPECT_EQ("", gLoadedPath);
}
