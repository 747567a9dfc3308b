/*
 * Checks that each plain left click on IButtonControl flips its value and parameter 2 between 0
 * and 1, drawing the second frame when on. A click with alt held leaves the value unchanged.
 */
#include "ControlTestKit.h"

#include "framework/IButtonControl.h"

#include <gtest/gtest.h>

namespace {

class IButtonControlTest : public ::testing::Test, public ControlFixture {};

TEST_F(IButtonControlTest, ClicksFlipTheValueUnlessAltIsHeld) {
    auto strip = MakeFrameStrip(8, 8, 2);
    const IBitmap picture(strip.get(), 8, 16, 2);
    IButtonControl button(&plug, 0, 0, 2, &picture);
    // alt sets the fifth flag as well as the left button.
    IMouseMod left(true, false), alt(true, false, false, false, true);
    button.OnMouseDown(1, 1, &left);
    EXPECT_EQ(button.GetValue(), 1.0);
    EXPECT_EQ(plug.GetParam(2)->Value(), 1.0);
    EXPECT_EQ(FrameShown(&button, 1, 1), 2);
    button.OnMouseDown(1, 1, &alt);
    EXPECT_EQ(button.GetValue(), 1.0);
    button.OnMouseDown(1, 1, &left);
    EXPECT_EQ(button.GetValue(), 0.0);
}

} // namespace
