/*
 * Checks that a resize button resizes the editor only on a click that lights it. A double click,
 * and a click on a button whose value is already 1, leave the width at kW. Once the button is
 * attached and set to 0, a click sent through the graphics resizes the editor to 300 and leaves no
 * controls.
 */
#include "ControlTestKit.h"

#include "framework/IGUIResizeButtonControl2.h"

#include <gtest/gtest.h>

namespace {

class IGUIResizeButtonControl2Test : public ::testing::Test, public ControlFixture {};

TEST_F(IGUIResizeButtonControl2Test, ResizesOnlyWhenTheClickChangedTheValue) {
    auto strip = MakeFrameStrip(8, 8, 2);
    const IBitmap picture(strip.get(), 8, 16, 2);
    auto* button = new IGUIResizeButtonControl2(&plug, 0, 0, &picture, nullptr, COLOR_BLACK,
                                                COLOR_WHITE, false, 300, 150);
    button->OnMouseDblClick(1, 1, nullptr); // does nothing
    button->SetValueFromUserInput(1.0);     // already lit: a click changes nothing
    IMouseMod alt(true, false, false, false, true);
    button->OnMouseDown(1, 1, &alt);
    EXPECT_EQ(graphics.Width(), kW);
    graphics.AttachControl(button);
    button->SetValueFromUserInput(0.0);
    graphics.OnMouseDown(1, 1, &alt); // alt is ignored: the click lights it and resizes
    EXPECT_EQ(graphics.Width(), 300);
    EXPECT_EQ(graphics.NControls(), 0);
}

} // namespace
