// The whole editor drawn through the headless context, with the real
// pictures and fonts, against the committed reference picture. Every channel
// of every pixel must lie within kTolerance of the reference: the glyphs'
// anti-aliased edges may move a little with the font rasteriser's version,
// while any misplaced control, wrong frame or missing text is far outside it.
//
// STEMVOLTA_WRITE_GOLDEN=1 rewrites the reference (and the picture in docs/)
// from this build instead of comparing; look at it before committing it.
#include "EditorTestKit.h"
#include "TestControls.h"

#include "raster/RAS_LoadPNG.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr int kTolerance = 24;
const char* const kReference = STEMVOLTA_SOURCE_DIR "/tests/framework/golden/editor.png";
const char* const kDocsCopy = STEMVOLTA_SOURCE_DIR "/docs/editor.png";

int ChannelDifference(RAS_pixel a, RAS_pixel b) {
    int worst = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int d = int((a >> shift) & 0xff) - int((b >> shift) & 0xff);
        worst = std::max(worst, std::abs(d));
    }
    return worst;
}

TEST(GUIHelper9EditorRenderTest, MatchesTheReferencePicture) {
    ManualClock clock;
    clock.Set(4000000); // a whole number of logo cycles: the logo's first frame
    {
        ProductEditor editor;
        const IRECT all(0, 0, ProductEditor::kWidth, ProductEditor::kHeight);
        ASSERT_TRUE(editor.graphics->Draw(&all));
        RAS_IBitmap* shown = editor.graphics->GetDrawBitmap();

        if (std::getenv("STEMVOLTA_WRITE_GOLDEN")) {
            ASSERT_TRUE(IGraphicsFolder::WritePNG(shown, kReference));
            ASSERT_TRUE(IGraphicsFolder::WritePNG(shown, kDocsCopy));
        }
        std::unique_ptr<RAS_IBitmap> reference(RAS_LoadPNG(kReference, nullptr));
        ASSERT_NE(reference, nullptr) << kReference;
        ASSERT_EQ(reference->getWidth(), ProductEditor::kWidth);
        ASSERT_EQ(reference->getHeight(), ProductEditor::kHeight);
        int worst = 0, off = 0;
        for (int y = 0; y < ProductEditor::kHeight; ++y)
            for (int x = 0; x < ProductEditor::kWidth; ++x) {
                const int d = ChannelDifference(shown->rowAt(y)[x], reference->rowAt(y)[x]);
                worst = std::max(worst, d);
                if (d > kTolerance) ++off;
            }
        EXPECT_EQ(off, 0) << "pixels beyond the tolerance; the largest difference " << worst;
    }
    IGraphics::EmptyCaches();
}

} // namespace
