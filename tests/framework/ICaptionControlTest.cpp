#include "ControlTestKit.h"

#include "framework/ICaptionControl.h"

#include <gtest/gtest.h>

namespace {

class ICaptionControlTest : public ::testing::Test, public ControlFixture {
protected:
    std::string Readout(int paramIdx, double value, bool showLabel) {
        plug.GetParam(paramIdx)->Set(value);
        ICaptionControl caption(&plug, IRECT(0, 0, 80, 14), paramIdx, nullptr, showLabel);
        char text[ICaptionControl::kReadoutSize];
        caption.FormatReadout(text);
        return text;
    }
};

TEST_F(ICaptionControlTest, ShowsTheDisplayStringAndLabel) {
    const struct {
        int param;
        double value;
        bool label;
        const char* text;
    } cases[] = {
        {0, 0.0, true, "0.0 dB"},    {0, -120.0, true, "-120.0 dB"}, {0, 12.0, true, "12.0 dB"},
        {1, 100.0, true, "100.0 %"}, {1, 37.25, false, "37.2"},      {2, 0.5, true, "0.50 "},
        {3, 1.0, true, "Hard "}, // a display text has no label; the blank stays
    };
    for (const auto& c : cases) EXPECT_EQ(Readout(c.param, c.value, c.label), c.text) << c.text;
}

TEST_F(ICaptionControlTest, WithoutAParameterShowsNothing) {
    ICaptionControl caption(&plug, IRECT(0, 0, 80, 14), 9, nullptr, true);
    char text[ICaptionControl::kReadoutSize];
    caption.FormatReadout(text);
    EXPECT_STREQ(text, "");
    caption.Draw(&graphics);
    EXPECT_STREQ(caption.GetTextString(), "");
}

TEST_F(ICaptionControlTest, DrawTakesTheTextOfTheParameterNow) {
    ICaptionControl caption(&plug, IRECT(0, 0, 80, 14), 1, nullptr, true);
    plug.GetParam(1)->Set(42.0);
    caption.Draw(&graphics);
    EXPECT_STREQ(caption.GetTextString(), "42.0 %");
}

TEST_F(ICaptionControlTest, EveryClickOpensOnePromptOnceEnabled) {
    ICaptionControl caption(&plug, IRECT(10, 10, 90, 24), 0, nullptr, true);
    IMouseMod left(true, false), right(false, true), command(true, true);
    caption.OnMouseDown(20, 12, &left);
    EXPECT_EQ(graphics.NTextEntries(), 0) << "prompts start disabled";
    caption.DisablePrompt(false);
    caption.OnMouseDown(20, 12, &left);
    EXPECT_EQ(graphics.NTextEntries(), 1);
    caption.OnMouseDown(20, 12, &right);
    EXPECT_EQ(graphics.NTextEntries(), 2);
    caption.OnMouseDown(20, 12, &command);
    EXPECT_EQ(graphics.NTextEntries(), 3) << "left and right together: still one prompt";
    caption.OnMouseDblClick(20, 12, &left);
    EXPECT_EQ(graphics.NTextEntries(), 4);
    EXPECT_STREQ(graphics.LastTextEntry(), "0.0");
}

} // namespace
