#include "raster/RAS_GlyphKernels.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

struct Picture {
    std::vector<RAS_pixel> pixels;
    RAS_GlyphCell Cell(const std::vector<uint8_t>& map, int w, int h) {
        return RAS_GlyphCell{pixels.data(), w, map.data(), w, w, h};
    }
};

// The kernels equal the plain per-pixel rule for every style, operator and
// weight, on random maps over random pixels.
TEST(RAS_GlyphKernels, MatchTheReference) {
    std::mt19937 random(7);
    const int w = 19, h = 5;
    std::vector<uint8_t> map(w * h);
    for (uint8_t& m : map) {
        const int pick = int(random() % 4);
        m = pick == 0 ? 0 : pick == 1 ? 255 : pick == 2 ? 128 : uint8_t(random());
    }
    std::vector<RAS_pixel> background(w * h);
    for (RAS_pixel& p : background) p = RAS_pixel(random());
    const RAS_pixel text = 0x80C04020u, effect = 0x10F0E0D0u;
    for (RAS_GlyphStyle style : {RAS_GLYPH_ANTIALIASED, RAS_GLYPH_MONO, RAS_GLYPH_OUTLINED})
        for (int mode = 0; mode < 7; ++mode)
            for (float alpha : {1.0f, 0.5f, 0.3f, 0.002f, 1.5f, 0.0f, -0.5f}) {
                SCOPED_TRACE(::testing::Message()
                             << "style " << style << " mode " << mode << " alpha " << alpha);
                Picture fast{background}, reference{background};
                const bool drawn =
                    RAS_DrawGlyphCell(fast.Cell(map, w, h), style, text, effect, alpha, mode);
                EXPECT_EQ(RAS_DrawGlyphCellReference(reference.Cell(map, w, h), style, text, effect,
                                                     alpha, mode),
                          drawn);
                EXPECT_EQ(fast.pixels, reference.pixels);
                EXPECT_EQ(drawn, mode < 6 && int(alpha * 256) > 0);
            }
}

// The values the editor relies on: full coverage at alpha 1.0 in copy mode
// is the opaque text colour; half coverage weighs 129; whole-pixel styles
// keep the colour's own alpha byte; coverage 0 is never touched.
TEST(RAS_GlyphKernels, KnownPixels) {
    const std::vector<uint8_t> map = {255, 128, 0};
    const RAS_pixel text = 0x20FF8000u, effect = 0x40123456u;
    Picture aa{{0xff000000u, 0xff000000u, 0x11223344u}};
    RAS_DrawGlyphCell(aa.Cell(map, 3, 1), RAS_GLYPH_ANTIALIASED, text, effect, 1.0f, 0);
    EXPECT_EQ(aa.pixels[0], 0xFFFF8000u);
    // Copy at weight 129: red 255 + (0 - 255) * 127 / 256 = 129, green 128 - 63 = 65.
    EXPECT_EQ(aa.pixels[1], 0xFF814100u);
    EXPECT_EQ(aa.pixels[2], 0x11223344u);

    Picture outlined{{0, 0, 7}};
    RAS_DrawGlyphCell(outlined.Cell(map, 3, 1), RAS_GLYPH_OUTLINED, text, effect, 1.0f, 0);
    EXPECT_EQ(outlined.pixels, (std::vector<RAS_pixel>{text, effect, 7}));
}

} // namespace
