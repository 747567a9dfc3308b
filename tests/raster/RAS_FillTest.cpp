#include "raster/RAS_Fill.h"

#include "raster/RAS_Combine.h"
#include "raster/RAS_Hooks.h"
#include "tests/raster/DrawTestSupport.h"

#include <gtest/gtest.h>

using drawtest::At;
using drawtest::Filled;

namespace {

constexpr RAS_pixel kDest = 0x20406080;
constexpr RAS_pixel kColour = 0x80ff4020;

// One pixel filled: the weight of each alpha, the whole-pixel fast paths
// (which truncate differently from the copy operator), the source-alpha
// scaling and every operator with the weight as the alpha channel's source.
struct FillCase {
    const char* name;
    RAS_pixel dest, colour;
    float alpha;
    int mode;
    RAS_pixel expected;
};

const FillCase kFillCases[] = {
    {"half_white_on_black", 0, 0xffffffff, 0.5f, RAS_MODE_COPY, 0x7f7f7f7f},
    {"quarter_white_on_black", 0, 0xffffffff, 0.25f, RAS_MODE_COPY, 0x3f3f3f3f},
    {"half", kDest, kColour, 0.5f, RAS_MODE_COPY, 0x509f5050},
    {"quarter", kDest, kColour, 0.25f, RAS_MODE_COPY, 0x386f5868},
    {"three_quarters", kDest, kColour, 0.75f, RAS_MODE_COPY, 0x68ce4838},
    {"full", kDest, kColour, 1.0f, RAS_MODE_COPY, kColour},
    // ia 76: the copy operator, alpha channel sourced from ia (not 0x80).
    {"copy_operator_0_3", kDest, kColour, 0.3f, RAS_MODE_COPY, 0x2e795663},
    // Colour alpha 0x80 halves the weight: ia 128 and 64 take the fast paths.
    {"source_alpha_scales_to_half", kDest, kColour, 1.0f, RAS_MODE_USE_SOURCE_ALPHA, 0x509f5050},
    {"source_alpha_scales_to_quarter", kDest, kColour, 0.5f, RAS_MODE_USE_SOURCE_ALPHA, 0x386f5868},
    {"add_full_raises_alpha", kDest, 0x00808080, 1.0f, RAS_MODE_ADD, 0xffc0e0ff},
    {"add_half", kDest, kColour, 0.5f, RAS_MODE_ADD, 0x60bf8090},
    {"dodge_half", kDest, kColour, 0.5f, RAS_MODE_DODGE, 0x2a7f6d88},
    {"multiply_half", kDest, kColour, 0.5f, RAS_MODE_MULTIPLY, 0x183f3c48},
    {"overlay_half", kDest, kColour, 0.5f, RAS_MODE_OVERLAY, 0x20575168},
    // A neutral adjustment keeps a grey and writes ia's low byte as alpha.
    {"hsv_neutral", 0x00404040, 0x00808080, 0.5f, RAS_MODE_HSVADJUST, 0x80404040},
    {"no_operator", kDest, kColour, 1.0f, 6, kDest},
    {"zero_alpha", kDest, kColour, 0.0f, RAS_MODE_COPY, kDest},
    {"below_one_weight", kDest, kColour, 0.003f, RAS_MODE_ADD, kDest},
};

class FillRectPixel : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillRectPixel, CombinesByMode) {
    const FillCase& c = GetParam();
    auto b = Filled(3, 2, c.dest);
    RAS_FillRect(b.get(), 1, 0, 1, 1, c.colour, c.alpha, c.mode);
    EXPECT_EQ(At(*b, 1, 0), c.expected);
    EXPECT_EQ(At(*b, 0, 0), c.dest);
    EXPECT_EQ(At(*b, 2, 0), c.dest);
    EXPECT_EQ(At(*b, 1, 1), c.dest);
}

INSTANTIATE_TEST_SUITE_P(Table, FillRectPixel, ::testing::ValuesIn(kFillCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Rectangles partly or wholly outside an 8 x 6 bitmap: exactly the pixels of
// the visible part change.
struct ClipCase {
    int x, y, w, h;
    int left, top, right, bottom; // expected changed area, right/bottom exclusive
};

const ClipCase kClipCases[] = {
    {-5, 1, 10, 2, 0, 1, 5, 3},
    {6, -3, 10, 5, 6, 0, 8, 2},
    {2, 2, 3, 3, 2, 2, 5, 5},
    {-20, -20, 100, 100, 0, 0, 8, 6},
    {8, 0, 3, 3, 0, 0, 0, 0},
    {0, 6, 3, 3, 0, 0, 0, 0},
    {-3, 0, 3, 3, 0, 0, 0, 0},
    {2, 2, 0, 3, 0, 0, 0, 0},
    // The ends of the int range: clipped without overflow.
    {-10, 0, -2147483643, 3, 0, 0, 0, 0},
    {-2147483647 - 1, 2, 2147483647, 1, 0, 0, 0, 0},
    {3, 4, 2147483647, 2147483647, 3, 4, 8, 6},
};

class FillRectClip : public ::testing::TestWithParam<ClipCase> {};

TEST_P(FillRectClip, ChangesOnlyTheVisiblePart) {
    const ClipCase& c = GetParam();
    auto b = Filled(8, 6, 0);
    RAS_FillRect(b.get(), c.x, c.y, c.w, c.h, 0xff123456, 1.0f, RAS_MODE_COPY);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
            EXPECT_EQ(At(*b, x, y), inside ? 0xff123456u : 0u) << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FillRectClip, ::testing::ValuesIn(kClipCases));

// Large areas look each channel's result up in a table built by the
// operator; small ones run the operator per pixel. Both equal the operator
// itself applied to every pixel (colour's red, green, blue; ia as alpha).
TEST(FillRect, EveryPathEqualsTheOperatorPerPixel) {
    const RAS_Combiner reference[] = {RAS_CombineCopy,     RAS_CombineAdd,     RAS_CombineDodge,
                                      RAS_CombineMultiply, RAS_CombineOverlay, RAS_HSVAdjustPixel};
    const RAS_pixel colour = 0x5a13f08c;
    for (int mode = 0; mode < 6; ++mode) {
        for (float alpha : {0.004f, 0.15f, 0.3f, 0.45f, 0.8f, 0.999f, 1.0f}) {
            const int ia = int(alpha * 256);
            if (mode == RAS_MODE_COPY && (ia == 64 || ia == 128 || ia == 192 || ia == 256))
                continue;
            for (int w : {40, 3}) { // 800 pixels through the table, 6 without
                auto b = drawtest::Random(w, 20, uint32_t(mode * 100 + ia));
                auto expected = drawtest::Random(w, 20, uint32_t(mode * 100 + ia));
                RAS_FillRect(b.get(), 0, 0, w, w == 3 ? 2 : 20, colour, alpha, mode);
                for (int y = 0; y < (w == 3 ? 2 : 20); ++y) {
                    for (int x = 0; x < w; ++x) {
                        reference[mode](expected->rowAt(y) + x, RAS_Red(colour), RAS_Green(colour),
                                        RAS_Blue(colour), ia, ia);
                    }
                }
                ASSERT_TRUE(drawtest::SamePixels(*b, *expected))
                    << "mode " << mode << " ia " << ia << " width " << w;
            }
        }
    }
}

TEST(FillRect, HookTakesTheRequest) {
    drawtest::RecordingHook<RAS_ExtFillRect> b(RAS_EXT_FILLRECT);
    RAS_FillRect(&b, 0, 0, 4, 4, 0xffffffff, 1.0f, RAS_MODE_COPY);
    ASSERT_EQ(b.requests, std::vector<int>{RAS_EXT_FILLRECT});
    EXPECT_EQ(b.record.w, 4);
    EXPECT_EQ(b.record.colour, 0xffffffffu);
    EXPECT_EQ(At(b, 0, 0), 0u);
    RAS_FillRect(nullptr, 0, 0, 4, 4, 0xffffffff, 1.0f, RAS_MODE_COPY);
}

TEST(Clear, SetsEveryPixelAndKeepsRowPadding) {
    auto b = Filled(5, 3, 0x11);
    RAS_pixel* pad = b->getBits() + b->getRowSpan() - 1; // width 5, span 8
    *pad = 0x99;
    RAS_Clear(b.get(), 0xabcdef01);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) EXPECT_EQ(At(*b, x, y), 0xabcdef01u);
    }
    EXPECT_EQ(*pad, 0x99u);
    RAS_MemBitmap empty;
    RAS_Clear(&empty, 1);
}

TEST(ClearRect, AppliesMasksInsideTheClippedRectOnly) {
    auto b = Filled(4, 3, 0x12345678);
    RAS_ClearRect(b.get(), -1, 1, 3, 5, 0x00ffff00, 0xa0000001);
    EXPECT_EQ(At(*b, 0, 1), 0xa0345601u);
    EXPECT_EQ(At(*b, 1, 2), 0xa0345601u);
    EXPECT_EQ(At(*b, 2, 1), 0x12345678u);
    EXPECT_EQ(At(*b, 0, 0), 0x12345678u);
}

TEST(GradRect, CopyAtFullAlphaStoresTheClampedGradient) {
    auto b = Filled(4, 3, 0x11223344);
    // Red rises 0.25 per column from 0.5 (clamped past 1.0), blue 0.5 per row.
    RAS_GradRect(b.get(), 0, 0, 4, 3, 0.5f, 0.0f, 0.0f, 1.0f, 0.25f, 0, 0, 0, 0, 0, 0.5f, 0,
                 RAS_MODE_COPY);
    EXPECT_EQ(At(*b, 0, 0), 0xff7f0000u);
    EXPECT_EQ(At(*b, 1, 0), 0xffbf0000u);
    EXPECT_EQ(At(*b, 3, 0), 0xffff0000u); // 1.25 x 255 clamped
    EXPECT_EQ(At(*b, 0, 1), 0xff7f007fu);
    EXPECT_EQ(At(*b, 0, 2), 0xff7f00ffu);
}

TEST(GradRect, CutOffColumnsAndRowsStillAdvanceTheValues) {
    auto whole = Filled(6, 5, 0);
    auto cut = Filled(6, 5, 0);
    RAS_GradRect(whole.get(), 0, 0, 6, 5, 0.1f, 0.2f, 0.3f, 0.5f, 0.1f, 0.05f, 0, 0.1f, 0.02f, 0.1f,
                 0.1f, 0.05f, RAS_MODE_ADD);
    // Started two columns and one row further up and left, the visible part
    // carries the same values one step on.
    RAS_GradRect(cut.get(), -2, -1, 8, 6, 0.1f - 0.2f - 0.02f, 0.2f - 0.1f - 0.1f, 0.3f - 0.1f,
                 0.5f - 0.2f - 0.05f, 0.1f, 0.05f, 0, 0.1f, 0.02f, 0.1f, 0.1f, 0.05f, RAS_MODE_ADD);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 6; ++x) {
            const RAS_pixel a = At(*whole, x, y), c = At(*cut, x, y);
            for (int k = 0; k < 32; k += 8)
                EXPECT_NEAR(int((a >> k) & 0xff), int((c >> k) & 0xff), 1) << x << "," << y;
        }
    }
}

TEST(GradRect, ModesAboveFiveAndEmptyAreasDrawNothing) {
    auto b = Filled(3, 3, 0x55);
    RAS_GradRect(b.get(), 0, 0, 3, 3, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 9);
    RAS_GradRect(b.get(), 0, 0, 0, 3, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, RAS_MODE_COPY);
    RAS_GradRect(b.get(), 0, 0, 3, 3, 1e30f, -1e30f, 1, 1, 1e30f, 0, 0, 0, 0, 0, 0, 0, 7);
    EXPECT_EQ(At(*b, 1, 1), 0x55u);
}

} // namespace
