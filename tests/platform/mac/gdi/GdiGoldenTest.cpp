#include "platform/mac/gdi/Gdi.h"

#include "GoldenPng.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// The editor's two text faces drawn as its raster library draws them (white
// or near-white on an opaque black background, single line, no prefix, no
// clip): the caption "VOCAL" in Tahoma Bold 20 and the read-out
// "-120.0 dB" in Tahoma Bold 15 (the GUI core's size for its 14-point style).
gditest::RgbImage Render() {
    const int w = 160;
    const int h = 56;
    GdiContext* context = GdiCreateMemoryContext(w, h);
    GdiSetBkMode(context, GDI_BK_OPAQUE);
    GdiSetBkColor(context, 0);
    struct Text {
        const char* text;
        int size;
        uint32_t colour;
        GdiRect rect;
    };
    for (Text t : {Text{"VOCAL", 20, 0xFFFFFF, {4, 2, w, h}},
                   Text{"-120.0 dB", 15, 0xF0F0FF, {4, 30, w, h}}}) {
        GdiObject* font = GdiCreateFont(t.size, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Tahoma");
        GdiSelectObject(context, font);
        GdiSetTextColor(context, t.colour);
        GdiDrawText(context, t.text, -1, &t.rect,
                    GDI_DT_SINGLELINE | GDI_DT_NOPREFIX | GDI_DT_NOCLIP);
        GdiSelectObject(context, GdiTypeCode(GDI_OBJ_FONT));
        GdiDeleteObject(font);
    }
    gditest::RgbImage image;
    image.width = w;
    image.height = h;
    const uint8_t* bits = static_cast<const uint8_t*>(GdiGetContextBits(context));
    for (int i = 0; i < w * h; ++i)
        image.rgb.insert(image.rgb.end(), bits + i * 4 + 1, bits + i * 4 + 4); // bytes X R G B
    GdiDeleteContext(context);
    return image;
}

// Every channel of every pixel within this of the committed picture: room
// for another FreeType's antialiasing, far below a moved or missing stroke.
constexpr int kTolerance = 16;

TEST(GdiGolden, EditorFacesMatchTheCommittedPicture) {
    const std::string path =
        std::string(STEMVOLTA_SOURCE_DIR) + "/tests/platform/mac/gdi/golden/editor-text.png";
    gditest::RgbImage image = Render();
    // STEMVOLTA_WRITE_GOLDEN=1 rewrites the picture (after a deliberate change).
    if (std::getenv("STEMVOLTA_WRITE_GOLDEN") != nullptr) {
        ASSERT_TRUE(gditest::WritePng(path, image));
    }
    gditest::RgbImage golden;
    ASSERT_TRUE(gditest::ReadPng(path, golden)) << path;
    ASSERT_EQ(golden.width, image.width);
    ASSERT_EQ(golden.height, image.height);
    int worst = 0;
    int inked = 0;
    for (size_t i = 0; i < image.rgb.size(); ++i) {
        worst = std::max(worst, std::abs(image.rgb[i] - golden.rgb[i]));
        inked += image.rgb[i] > 128;
    }
    EXPECT_LE(worst, kTolerance);
    EXPECT_GT(inked, 300); // the text is there at all
}

} // namespace
