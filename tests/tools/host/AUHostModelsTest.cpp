// auhost against copies of the built bundle whose models are missing or cut
// short: the component refuses to open, and the messages say which model and
// why, instead of an instance that opens and plays silence.
#include "tests/tools/host/ToolProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

namespace {

using tooltest::Quote;

// Runs a shell command; its exit status and its standard output and error.
int Shell(const std::string& command, std::string* output) {
    return tooltest::Shell(command + " 2>&1", output);
}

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
        std::string output;
        ASSERT_EQ(0, Shell("cp -r " + Quote(STEMVOLTA_BUNDLE_DIR) + " " + Quote(bundle), &output))
            << output;
    }

    std::string Model(int stem) const { return bundle + "/Resources/" + ModelName(stem); }
    int Info(std::string* output) const {
        return Shell(Quote(AUHOST_PATH) + " " + Quote(bundle) + " info", output);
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
    std::string output;
    ASSERT_EQ(0, Shell("mkdir " + Quote(keep) + " && cp " + Quote(resources) +
                           "/dnn-model-source?.model " + Quote(keep),
                       &output))
        << output;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        output.clear();
        ASSERT_EQ(0, Shell("cp " + Quote(keep) + "/*.model " + Quote(resources), &output))
            << output;
        for (int stem : c.removed) {
            ASSERT_EQ(0, unlink(Model(stem).c_str()));
        }
        if (c.truncated >= 0) {
            ASSERT_EQ(0, truncate(Model(c.truncated).c_str(), 100000));
        }
        output.clear();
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
