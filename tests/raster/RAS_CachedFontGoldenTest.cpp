#include "raster/RAS_CachedFont.h"

#include "platform/mac/gdi/Gdi.h"
#include "raster/RAS_Fill.h"
#include "raster/RAS_LoadPNG.h"
#include "raster/RAS_MemBitmap.h"
#include "tests/raster/PngTestFiles.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr int kWidth = 120;
constexpr int kHeight = 36;
constexpr RAS_pixel kCaptionColour = 0xFF6E6E6Eu; // (255, 110, 110, 110)
constexpr RAS_pixel kBackground = 0xFF1E2028u;

// "VOCAL" as the editor draws a knob caption: Tahoma Bold 20 (its height
// corrected once so that the line height comes out at 20), centred in its
// rect, no clip to it, on an opaque background.
void DrawCaption(RAS_IBitmap* bitmap) {
    RAS_CachedFont font;
    int size = 20;
    font.SetFromHFont(GdiCreateFont(size, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Tahoma"), 0x600);
    if (font.GetLineHeight() != size && font.GetLineHeight() > 0) {
        size = int(double(size) * size / font.GetLineHeight() + 0.5);
        font.SetFromHFont(GdiCreateFont(size, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Tahoma"),
                          0x600);
    }
    font.SetTextColor(kCaptionColour);
    RAS_Rect rect{0, 6, kWidth, 26};
    font.DrawText(bitmap, "VOCAL", -1, &rect, RAS_TEXT_NOCLIP | RAS_TEXT_CENTER);
}

// Every channel of every pixel within this of the committed picture: room
// for another FreeType's antialiasing, far below a moved or missing stroke.
constexpr int kTolerance = 16;

TEST(RAS_CachedFontGolden, CaptionMatchesTheCommittedPicture) {
    const std::string path =
        std::string(STEMVOLTA_SOURCE_DIR) + "/tests/raster/golden/cached-font-vocal.png";
    RAS_MemBitmap image(kWidth, kHeight, 4);
    RAS_FillRect(&image, 0, 0, kWidth, kHeight, kBackground, 1.0f, 0);
    DrawCaption(&image);

    // STEMVOLTA_WRITE_GOLDEN=1 rewrites the picture (after a deliberate change).
    if (std::getenv("STEMVOLTA_WRITE_GOLDEN") != nullptr) {
        rastertest::PngPicture picture;
        picture.width = kWidth;
        picture.height = kHeight;
        picture.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const RAS_pixel p = image.rowAt(y)[x];
                picture.samples.insert(picture.samples.end(),
                                       {uint16_t(RAS_Red(p)), uint16_t(RAS_Green(p)),
                                        uint16_t(RAS_Blue(p)), uint16_t(RAS_Alpha(p))});
            }
        ASSERT_TRUE(rastertest::WriteFile(path, rastertest::EncodePng(picture)));
    }
    std::unique_ptr<RAS_IBitmap> golden(RAS_LoadPNG(path.c_str(), nullptr));
    ASSERT_NE(golden, nullptr) << path;
    ASSERT_EQ(golden->getWidth(), kWidth);
    ASSERT_EQ(golden->getHeight(), kHeight);
    int worst = 0, inked = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const RAS_pixel a = image.rowAt(y)[x], b = golden->rowAt(y)[x];
            for (int shift = 0; shift < 32; shift += 8)
                worst = std::max(worst, std::abs(int(a >> shift & 0xff) - int(b >> shift & 0xff)));
            inked += RAS_Red(a) > 0x50;
        }
    EXPECT_LE(worst, kTolerance);
    EXPECT_GT(inked, 150); // the caption is there at all
}

} // namespace
