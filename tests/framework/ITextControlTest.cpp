/*
 * Checks that a text control keeps its own copies of the style and string it is given, has no
 * parameter and no blend, treats null text as empty and draws nothing for it, and marks itself
 * dirty only when the plug-in sends text that differs.
 */
#include "ControlTestKit.h"

#include "framework/ITextControl.h"

#include <gtest/gtest.h>

namespace {

class ITextControlTest : public ::testing::Test, public ControlFixture {};

TEST_F(ITextControlTest, CopiesStyleAndText) {
    IText style(14, COLOR_WHITE, "Tahoma", IText::kStyleBold, IText::kAlignFar);
    char text[] = "VOCAL";
    ITextControl control(&plug, IRECT(1, 2, 3, 4), &style, text);
    // Changing the caller's style and buffer after construction must not reach the control.
    style.mSize = 99;
    text[0] = 'X';
    EXPECT_EQ(control.GetText()->mSize, 14);
    EXPECT_STREQ(control.GetText()->mFont, "Tahoma");
    EXPECT_STREQ(control.GetTextString(), "VOCAL");
    EXPECT_EQ(control.ParamIdx(), -1);
    EXPECT_EQ(control.GetBlend().mMethod, IChannelBlend::kBlendNone);
}

TEST_F(ITextControlTest, EmptyTextDrawsNothingAndSucceeds) {
    ITextControl empty(&plug, IRECT(0, 0, 50, 10), nullptr, nullptr);
    EXPECT_STREQ(empty.GetTextString(), "");
    EXPECT_EQ(FrameShown(&empty, 5, 5), 0);
    EXPECT_TRUE(empty.Draw(&graphics));
}

TEST_F(ITextControlTest, NewTextFromThePlugInRedraws) {
    ITextControl control(&plug, IRECT(0, 0, 50, 10), nullptr, "a");
    // The control starts clean, so IsDirty reflects only the calls that follow.
    control.SetClean();
    control.SetTextFromPlug("a");
    EXPECT_FALSE(control.IsDirty()) << "the same text";
    control.SetTextFromPlug("b");
    EXPECT_TRUE(control.IsDirty());
    EXPECT_STREQ(control.GetTextString(), "b");
}

} // namespace
