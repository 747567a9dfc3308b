/*
 * Checks packing an IColor into an alpha-red-green-blue pixel and back, and the mapping of
 * IChannelBlend method numbers to mode words, including the fallback for unknown numbers and a
 * null blend. Also checks IText's defaults and that a long font name is cut to fit its fixed
 * buffer.
 */
#include "framework/IColor.h"
#include "framework/IChannelBlend.h"
#include "framework/IText.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(IColor, ToPixelPacksAlphaRedGreenBlueModulo256) {
    const struct {
        IColor color;
        RAS_pixel pixel;
        // Only in-range colours are expected to come back unchanged through FromPixel.
        // Out-of-range channels lose their high bits when packed.
        bool inRange; // FromPixel gives the colour back
    } cases[] = {
        {COLOR_BLACK, 0xff000000u, true},
        {COLOR_WHITE, 0xffffffffu, true},
        {COLOR_RED, 0xffff0000u, true},
        {COLOR_GREEN, 0xff00ff00u, true},
        {COLOR_BLUE, 0xff0000ffu, true},
        {COLOR_ORANGE, 0xffff7f00u, true},
        {COLOR_GRAY, 0xff7f7f7fu, true},
        {COLOR_TRANSPARENT, 0u, true},
        {IColor(0x12, 0x34, 0x56, 0x78), 0x12345678u, true},
        {IColor(256, 257, -1, 511), 0x0001ffffu, false},
    };
    // Worked example of the out-of-range case: alpha 256 keeps 0x00, red 257 keeps 0x01, and green
    // -1 and blue 511 each keep 0xff, giving 0x0001ffff.
    for (const auto& c : cases) {
        EXPECT_EQ(c.color.ToPixel(), c.pixel) << std::hex << c.pixel;
        if (c.inRange) {
            EXPECT_EQ(IColor::FromPixel(c.pixel), c.color);
        }
    }
}

// Method 1 maps to 0 and methods 2 to 6 map to 0x10001 to 0x10005. Method 0, 7, negatives and
// anything larger share 0x10000, the same word a null blend gets, and a null blend's weight is 1.
TEST(IChannelBlend, MethodsMapToTheRasterModeWords) {
    const struct {
        int method;
        int mode;
    } cases[] = {
        {0, 0x10000}, {1, 0},       {2, 0x10001}, {3, 0x10002},  {4, 0x10003},
        {5, 0x10004}, {6, 0x10005}, {7, 0x10000}, {-1, 0x10000}, {100, 0x10000},
    };
    for (const auto& c : cases) EXPECT_EQ(IChannelBlend::ModeWord(c.method), c.mode) << c.method;
    EXPECT_EQ(IChannelBlend::ModeOf(nullptr), 0x10000);
    EXPECT_EQ(IChannelBlend::WeightOf(nullptr), 1.0f);
    const IChannelBlend add(IChannelBlend::kBlendAdd, 0.25f);
    EXPECT_EQ(IChannelBlend::ModeOf(&add), 0x10001);
    EXPECT_EQ(IChannelBlend::WeightOf(&add), 0.25f);
}

TEST(IText, DefaultsAndBoundedFontName) {
    const IText text;
    EXPECT_STREQ(text.mFont, "Monaco");
    EXPECT_EQ(text.mSize, 10);
    EXPECT_EQ(text.mColor, COLOR_BLACK);
    EXPECT_EQ(text.mTextEntryBGColor, COLOR_WHITE);
    EXPECT_EQ(text.mTextEntryFGColor, COLOR_BLACK);
    EXPECT_EQ(text.mAlign, IText::kAlignCenter);
    EXPECT_EQ(text.mCached, nullptr);

    // The name is cut to kFontNameSize - 1 bytes, leaving room for the terminator, and keeps its
    // leading bytes.
    const char* longName = "A font face name far longer than thirty-one bytes";
    const IText named(14, COLOR_WHITE, longName, IText::kStyleBold);
    EXPECT_EQ(std::strlen(named.mFont), size_t(IText::kFontNameSize - 1));
    EXPECT_EQ(std::strncmp(named.mFont, longName, IText::kFontNameSize - 1), 0);
}

} // namespace
