/*
 * Tests IBitmapTextControl drawing a string from a 96-frame picture font. Each character code from
 * the blank upward picks a frame, and 'A' lands on frame 34 because frames are counted from 1 at
 * the blank. The table cases vary alignment, gap, vertical centring and wrapping. Each case is
 * drawn alone and the pixel at every expected cell start is compared with a frame number, where 0
 * means nothing was drawn there. The guard tests cover layouts where no character fits, and the
 * copying and replacing of the text.
 */
#include "ControlTestKit.h"

#include "framework/IBitmapTextControl.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A picture font of the 96 codes from the blank on, 4 x 5 pixels a character.
constexpr int kCw = 4, kCh = 5;

// One expected cell: its top-left corner and the frame number read from that pixel.
struct Cell {
    int x, y, frame;
};

struct TextCase {
    const char* what;
    const char* text;
    IRECT rect;
    int align, gap;
    bool vCentre, wrap;
    // Cells after the last character, or outside the rect, expect 0. This is how cutting and
    // wrapping are checked.
    std::vector<Cell> cells; // where each character's cell starts, and its frame
};

// clang-format off
const TextCase kCases[] = {
    {"near", "AB", {10, 10, 50, 15}, IText::kAlignNear, 1, false, false,
     {{10, 10, 34}, {15, 10, 35}}},
    {"far", "AB", {10, 10, 50, 15}, IText::kAlignFar, 1, false, false,
     {{42, 10, 34}, {47, 10, 35}}},
    {"centre", "AB", {10, 10, 50, 15}, IText::kAlignCenter, 0, false, false,
     {{26, 10, 34}, {30, 10, 35}}},
    {"vertically centred", " !", {0, 0, 40, 15}, IText::kAlignNear, 0, true, false,
     {{0, 5, 1}, {4, 5, 2}}},
    {"wrapped", "ABCDE", {0, 0, 12, 20}, IText::kAlignNear, 0, false, true,
     {{0, 0, 34}, {4, 0, 35}, {8, 0, 36}, {0, 5, 37}, {4, 5, 38}, {0, 10, 0}}},
    {"cut without wrap", "ABCDE", {0, 0, 12, 20}, IText::kAlignNear, 0, false, false,
     {{0, 0, 34}, {8, 0, 36}, {12, 0, 0}, {0, 5, 0}}},
    {"fits with wrap", "AB", {0, 0, 12, 20}, IText::kAlignNear, 0, false, true,
     {{0, 0, 34}, {4, 0, 35}, {0, 5, 0}}},
    // Bytes past the font's last frame draw nothing; those below the blank
    // show the first frame.
    {"codes outside the font", "A\xc3\xa9\tB", {0, 0, 40, 5}, IText::kAlignNear, 0, false,
     false, {{0, 0, 34}, {4, 0, 0}, {8, 0, 0}, {12, 0, 1}, {16, 0, 35}}},
};
// clang-format on

class IBitmapTextControlTest : public ::testing::TestWithParam<TextCase>, public ControlFixture {
protected:
    // Declared before font, so it exists when font takes its pointer.
    std::unique_ptr<RAS_MemBitmap> strip = MakeFrameStrip(kCw, kCh, 96);
    IBitmap font{strip.get(), kCw, kCh * 96, 96};
};

TEST_P(IBitmapTextControlTest, DrawsEachCharacterAsItsFrame) {
    const TextCase& c = GetParam();
    IText style;
    style.mAlign = c.align;
    IBitmapTextControl text(&plug, c.rect, &font, c.text, &style, kCw, kCh, c.gap, c.vCentre,
                            c.wrap);
    const std::vector<RAS_pixel> pixels = DrawAlone(&text);
    // Pixels are indexed row by row, kW to a row. Alpha is masked off, so only the frame number
    // carried in the low 24 bits is compared. Worked example from the "centre" case: two 4-pixel
    // characters with no gap are 8 wide in a 40-wide rect, so A starts at 10 + (40 - 8) / 2 = 26
    // and B at 30.
    for (const Cell& cell : c.cells)
        EXPECT_EQ(int(pixels[cell.y * kW + cell.x] & 0xffffff), cell.frame)
            << cell.x << "," << cell.y;
}

// Test names are built from each case's description with blanks turned into underscores, since
// parameterised test names may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Layouts, IBitmapTextControlTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                             std::string name = info.param.what;
                             for (char& ch : name)
                                 if (ch == ' ') ch = '_';
                             return name;
                         });

class IBitmapTextGuardTest : public ::testing::Test, public ControlFixture {
protected:
    std::unique_ptr<RAS_MemBitmap> strip = MakeFrameStrip(kCw, kCh, 96);
    IBitmap font{strip.get(), kCw, kCh * 96, 96};
};

// No case leaves room for even one character: the rect or the character is zero or negative in
// width, or the rect is 2 pixels wide against 4-pixel characters. Every pixel must stay 0.
TEST_F(IBitmapTextGuardTest, NothingFitsNothingIsDrawn) {
    const struct {
        const char* what;
        IRECT rect;
        int cw;
        bool wrap;
    } cases[] = {
        {"zero-width rect, wrapped", {5, 5, 5, 20}, kCw, true},
        {"zero-width rect", {5, 5, 5, 20}, kCw, false},
        {"zero-width characters", {5, 5, 40, 20}, 0, true},
        {"negative-width characters", {5, 5, 40, 20}, -4, false},
        {"rect narrower than a character, wrapped", {5, 5, 7, 20}, kCw, true},
    };
    for (const auto& c : cases) {
        IBitmapTextControl text(&plug, c.rect, &font, "ABC", nullptr, c.cw, kCh, 0, false, c.wrap);
        // ASSERT stops at the first lit pixel, so one bad layout reports once rather than once per
        // pixel.
        for (RAS_pixel p : DrawAlone(&text)) ASSERT_EQ(p, 0u) << c.what;
    }
}

// Changing the caller's buffer after construction must not change the control's text. Setting the
// same text reports success without dirtying, while a null text becomes the empty string, dirties
// the control, and still draws.
TEST_F(IBitmapTextGuardTest, TextIsCopiedAndReplaced) {
    char source[] = "AB";
    IBitmapTextControl text(&plug, IRECT(0, 0, 40, 5), &font, source, nullptr, kCw, kCh);
    source[0] = 'X';
    EXPECT_STREQ(text.GetTextString(), "AB");
    text.SetClean();
    EXPECT_TRUE(text.SetTextFromPlug("AB"));
    EXPECT_FALSE(text.IsDirty());
    EXPECT_TRUE(text.SetTextFromPlug(nullptr));
    EXPECT_STREQ(text.GetTextString(), "");
    EXPECT_TRUE(text.IsDirty());
    EXPECT_TRUE(text.Draw(&graphics));
}

} // namespace
