// auhost against copies of the built bundle whose models are missing or cut
// short: the component refuses to open, and the messages say which model and
// why, instead of an instance that opens and plays silence.
#include "tests/support/CopyFiles.h"
#include "tests/tools/host/ToolProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using testsupport::CopyFile;

constexpr int kStems = 4;

std::string ModelName(int stem) {
    return "dnn-model-source" + std::to_string(stem) + ".model";
}

// A copy of the built bundle in a temporary folder, removed with it.
class BundleCopyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE("", folder.Path());
        dir = folder.Path();
        bundle = dir + "/Stemvolta.component";
        ASSERT_TRUE(testsupport::CopyFolder(STEMVOLTA_BUNDLE_DIR, bundle));
    }

    std::string Model(int stem) const { return bundle + "/Resources/" + ModelName(stem); }
    // auhost's info command on the copy: its exit status, and its standard
    // output and error in *output.
    int Info(std::string* output) const {
        const tooltest::ToolResult run = tooltest::RunTool(AUHOST_PATH, {bundle, "info"});
        *output = run.output;
        return run.status;
    }

    tooltest::TempFolder folder{"auhost-models"};
    std::string dir, bundle;
};

TEST_F(BundleCopyTest, OpensFromTheCopyWithItsModels) {
    std::string output;
    EXPECT_EQ(0, Info(&output)) << output;
    EXPECT_NE(std::string::npos, output.find("Corvena: QX Stemvolta\n")) << output;
}

TEST_F(BundleCopyTest, WithoutAllItsModelsTheComponentDoesNotOpen) {
    const char* const kMissing = "status -43: a file it needs is missing or cannot be read";
    const struct {
        const char* name;
        std::vector<int> removed; // stems whose model file is removed
        int truncated;            // stem whose model is cut to 100000 bytes; -1: none
        int namedStem;
        const char* reason;
    } cases[] = {
        {"no models", {0, 1, 2, 3}, -1, 0, kMissing},
        {"one missing", {1}, -1, 1, kMissing},
        {"one truncated", {}, 2, 2, "status -10871: a file it needs is damaged"},
    };
    const std::string resources = bundle + "/Resources";
    const std::string keep = dir + "/models";
    ASSERT_EQ(0, mkdir(keep.c_str(), 0700));
    for (int stem = 0; stem < kStems; ++stem)
        ASSERT_TRUE(CopyFile(Model(stem), keep + "/" + ModelName(stem))) << stem;
    std::string output;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int stem = 0; stem < kStems; ++stem)
            ASSERT_TRUE(CopyFile(keep + "/" + ModelName(stem), Model(stem))) << stem;
        for (int stem : c.removed) {
            ASSERT_EQ(0, unlink(Model(stem).c_str()));
        }
        if (c.truncated >= 0) {
            ASSERT_EQ(0, truncate(Model(c.truncated).c_str(), 100000));
        }
        EXPECT_EQ(1, Info(&output)) << output;
        EXPECT_NE(std::string::npos,
                  output.find("QX Stemvolta does not open: the model " + Model(c.namedStem)))
            << output;
        EXPECT_NE(std::string::npos, output.find("auhost: the component does not open (" +
                                                 std::string(c.reason) + ")"))
            << output;
        EXPECT_EQ(std::string::npos, output.find("parameters:")) << output;
    }
}

} // namespace
