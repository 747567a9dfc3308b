#include "ControlTestKit.h"

#include "framework/IHelpButtonControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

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
    ~IHelpButtonControlTest() override { IHelpButtonControl::SetLauncher(nullptr); }

    std::unique_ptr<RAS_MemBitmap> strip = MakeFrameStrip(24, 24, 1);
    IBitmap picture{strip.get(), 24, 24, 1};
};

TEST_F(IHelpButtonControlTest, HandsThePathIntactAsOneArgument) {
    const char* path = "/tmp/My Manuals/$HOME \"quoted\" `x`; rm -rf ~/manual.pdf";
    IHelpButtonControl button(&plug, 5, 6, &picture, path);
    EXPECT_EQ(button.GetRECT(), IRECT(5, 6, 29, 30));
    IMouseMod left(true, false);
    button.OnMouseDown(10, 10, &left);
    EXPECT_EQ(gOpened, std::vector<std::string>({path}));
}

TEST_F(IHelpButtonControlTest, RefusesPathsOfTheBufferSizeOrMore) {
    IMouseMod left(true, false);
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

TEST(IHelpButtonDesktopOpener, StartsWithoutAShellAndReturnsAtOnce) {
    // With PATH pointing at a folder without xdg-open the exec fails in the
    // detached process; the call itself still succeeds and leaves no child.
    const char* saved = getenv("PATH");
    const std::string keep = saved ? saved : "";
    setenv("PATH", "/nonexistent-folder", 1);
    EXPECT_TRUE(IHelpButtonControl::OpenWithDesktop("/tmp/x y.pdf"));
    setenv("PATH", keep.c_str(), 1);
    EXPECT_FALSE(IHelpButtonControl::OpenWithDesktop(nullptr));
}

} // namespace
