// auhost's editor command against the built bundle: the screenshot of the
// editor window equals the plug-in's editor rendered headless, a drag
// replayed on the VOCAL knob turns that knob and nothing else, and no
// replayed gesture can hold the command for long.
#include "framework/IGraphics.h"
#include "plugin/offhost/StemvoltaOfflineHost.h"
#include "raster/RAS_IBitmap.h"
#include "raster/RAS_LoadPNG.h"
#include "tests/support/TempFolder.h"
#include "tests/tools/host/ToolProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = Stemvolta::kEditorWidth, kHeight = Stemvolta::kEditorHeight;
// The logo animation follows the clock: its frame differs from run to run.
const IRECT kLogo(500, 278, 536, 314);
// The VOCAL knob and its read-out.
const IRECT kVocal(30, 54, 110, 155);

// auhost's editor command saving a screenshot to path after the gestures.
tooltest::ToolResult Screenshot(const std::string& path, const std::vector<std::string>& gestures,
                                const tooltest::ToolOptions& options = tooltest::ToolOptions()) {
    std::vector<std::string> args = {STEMVOLTA_BUNDLE_DIR, "editor", "--screenshot", path};
    args.insert(args.end(), gestures.begin(), gestures.end());
    return tooltest::RunTool(AUHOST_PATH, args, options);
}

int Channel(RAS_pixel p, int shift) {
    return static_cast<int>((p >> shift) & 255);
}

// The largest channel difference of a and b over the editor, outside skip
// (and outside the logo).
int WorstDifference(RAS_IBitmap* a, RAS_IBitmap* b, const IRECT& skip) {
    int worst = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (kLogo.Contains(x, y) || skip.Contains(x, y)) continue;
            const RAS_pixel pa = a->getBits()[y * a->getRowSpan() + x];
            const RAS_pixel pb = b->getBits()[y * b->getRowSpan() + x];
            for (int shift = 0; shift < 24; shift += 8)
                worst = std::max(worst, std::abs(Channel(pa, shift) - Channel(pb, shift)));
        }
    return worst;
}

class AUHostEditorTest : public ::testing::Test {
protected:
    ~AUHostEditorTest() override { IGraphics::EmptyCaches(); }
    std::unique_ptr<RAS_IBitmap> Shot(const char* name, const std::vector<std::string>& gestures) {
        const std::string path = folder.Path(std::string(name) + ".png");
        const tooltest::ToolResult run = Screenshot(path, gestures);
        EXPECT_EQ(0, run.status) << name << "\n" << run.output;
        std::unique_ptr<RAS_IBitmap> shot(RAS_LoadPNG(path.c_str(), nullptr));
        EXPECT_NE(nullptr, shot) << name;
        if (shot) {
            EXPECT_EQ(kWidth, shot->getWidth());
            EXPECT_EQ(kHeight, shot->getHeight());
        }
        return shot;
    }
    testsupport::TempFolder folder{"auhost-editor"};
};

TEST_F(AUHostEditorTest, ScreenshotEqualsTheHeadlessEditor) {
    std::unique_ptr<RAS_IBitmap> shot = Shot("plain", {});
    ASSERT_NE(nullptr, shot);
    StemvoltaOfflineHost plug(std::string(STEMVOLTA_SOURCE_DIR "/plugin/resources"));
    IGraphics* headless = plug.GetGUI();
    ASSERT_NE(nullptr, headless);
    headless->SyncControlsFromParams();
    IRECT all(0, 0, kWidth, kHeight);
    headless->Draw(&all);
    // Exact but for rounding in the X server's colour path.
    EXPECT_LE(WorstDifference(shot.get(), headless->GetDrawBitmap(), IRECT()), 2);
}

TEST_F(AUHostEditorTest, ReplayedDragTurnsTheVocalKnobOnly) {
    std::unique_ptr<RAS_IBitmap> plain = Shot("before", {});
    std::unique_ptr<RAS_IBitmap> dragged = Shot("dragged", {"--drag", "70,90,0,-40"});
    ASSERT_NE(nullptr, plain);
    ASSERT_NE(nullptr, dragged);
    EXPECT_LE(WorstDifference(plain.get(), dragged.get(), kVocal), 2);
    // Inside the knob's rectangle the pointer and read-out moved.
    int changed = 0;
    for (int y = kVocal.T; y < kVocal.B; ++y)
        for (int x = kVocal.L; x < kVocal.R; ++x)
            changed += plain->getBits()[y * plain->getRowSpan() + x] !=
                       dragged->getBits()[y * dragged->getRowSpan() + x];
    EXPECT_GT(changed, 50);
}

// A press into an open text entry (the first click opens the OTHER
// sensitivity's) used to start a tracking loop waiting for a release that was
// never posted; a drag of 3000 pixels took a minute.
TEST_F(AUHostEditorTest, ReplaysFinishWithinSeconds) {
    const struct {
        const char* name;
        std::vector<std::string> gestures;
    } cases[] = {
        {"entry", {"--click", "370,257", "--click", "334,249"}},
        {"long-drag", {"--drag", "70,90,0,-3000"}},
    };
    for (const auto& c : cases) {
        const std::string path = folder.Path(std::string(c.name) + ".png");
        tooltest::ToolOptions options;
        options.timeoutSeconds = 40.0;
        const tooltest::ToolResult r = Screenshot(path, c.gestures, options);
        EXPECT_FALSE(r.timedOut) << c.name;
        EXPECT_EQ(0, r.status) << c.name << "\n" << r.output;
        // Seconds unloaded; a busy machine or a sanitizer build takes longer.
        EXPECT_LT(r.seconds, 30.0) << c.name;
        std::unique_ptr<RAS_IBitmap> shot(RAS_LoadPNG(path.c_str(), nullptr));
        ASSERT_NE(nullptr, shot) << c.name;
        EXPECT_EQ(kWidth, shot->getWidth());
        EXPECT_EQ(kHeight, shot->getHeight());
    }
}

} // namespace
