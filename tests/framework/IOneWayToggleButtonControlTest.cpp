/*
 * Checks that a one-way toggle switches on with a click or a double click, and that a later click
 * leaves it on with 1.0 sent to parameter 2.
 */
#include "ControlTestKit.h"

#include "framework/IOneWayToggleButtonControl.h"

#include <gtest/gtest.h>

namespace {

class IOneWayToggleButtonControlTest : public ::testing::Test, public ControlFixture {};

TEST_F(IOneWayToggleButtonControlTest, OnlySwitchesOn) {
    auto strip = MakeFrameStrip(8, 8, 2);
    const IBitmap picture(strip.get(), 8, 16, 2);
    IOneWayToggleButtonControl toggle(&plug, 0, 0, 2, &picture);
    IMouseMod left(true, false);
    toggle.OnMouseDblClick(1, 1, &left);
    EXPECT_EQ(toggle.GetValue(), 1.0) << "a double click is a click";
    // A second click on a lit toggle must not turn it off.
    toggle.OnMouseDown(1, 1, &left);
    EXPECT_EQ(toggle.GetValue(), 1.0);
    EXPECT_EQ(plug.GetParam(2)->Value(), 1.0);
}

} // namespace
