/*
 * Checks that a rollover button lights to half value under the mouse and clears when the mouse
 * leaves, unless it was clicked. A click sets 1.0, sends it to parameter 2 and turns the label to
 * the highlight colour, which shows only above 0.5. With toggle on, a second click turns it off.
 */
#include "ControlTestKit.h"

#include "framework/IRolloverButtonControl.h"
#include "framework/ITextControl.h"

#include <gtest/gtest.h>

namespace {

class IRolloverButtonControlTest : public ::testing::Test, public ControlFixture {
protected:
    std::unique_ptr<RAS_MemBitmap> strip = MakeFrameStrip(8, 8, 3);
    IBitmap picture{strip.get(), 8, 24, 3};
    ITextControl label{&plug, IRECT(0, 10, 30, 20), nullptr, "label"};
    // The button writes one of these two colours into the label's text.
    const IColor normal{255, 110, 110, 110}, highlight{255, 248, 248, 248};
};

TEST_F(IRolloverButtonControlTest, LightsUnderTheMouseAndColoursItsLabel) {
    IRolloverButtonControl button(&plug, 0, 0, 2, &picture, &label, normal, highlight, false);
    button.OnMouseOver(1, 1, nullptr);
    EXPECT_EQ(button.GetValue(), 0.5);
    // Value 0.5 shows the middle of the three frames.
    EXPECT_EQ(FrameShown(&button, 1, 1), 2);
    EXPECT_EQ(label.GetText()->mColor, normal) << "0.5 is not above 0.5";
    button.OnMouseOut();
    EXPECT_EQ(button.GetValue(), 0.0);
    IMouseMod left(true, false);
    button.OnMouseDown(1, 1, &left);
    EXPECT_EQ(button.GetValue(), 1.0);
    EXPECT_EQ(plug.GetParam(2)->Value(), 1.0);
    EXPECT_EQ(label.GetText()->mColor, highlight);
    button.OnMouseOut();
    EXPECT_EQ(button.GetValue(), 1.0) << "a clicked button stays lit";
    button.OnMouseDown(1, 1, &left);
    // Without toggle a click sets 1.0 again, so a lit button stays lit.
    EXPECT_EQ(button.GetValue(), 1.0) << "without toggle a click only lights it";
}

TEST_F(IRolloverButtonControlTest, ToggleTurnsALitButtonOff) {
    IRolloverButtonControl button(&plug, 0, 0, 2, &picture, &label, normal, highlight, true);
    IMouseMod left(true, false);
    button.OnMouseDown(1, 1, &left);
    button.OnMouseDown(1, 1, &left);
    EXPECT_EQ(button.GetValue(), 0.0);
    // The second click drops the value to 0, and the label goes back to the normal colour.
    EXPECT_EQ(label.GetText()->mColor, normal);
}

} // namespace
