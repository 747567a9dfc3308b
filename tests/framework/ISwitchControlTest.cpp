/*
 * Checks that each click on a switch advances one frame and wraps from the last frame to the
 * first, and that a double click counts as a click. A one-frame switch flips its value between 1
 * and 0.
 */
#include "ControlTestKit.h"

#include "framework/ISwitchControl.h"

#include <gtest/gtest.h>

namespace {

class ISwitchControlTest : public ::testing::Test, public ControlFixture {};

TEST_F(ISwitchControlTest, ClicksStepThroughTheFramesAndWrap) {
    auto strip = MakeFrameStrip(8, 8, 3);
    const IBitmap picture(strip.get(), 8, 24, 3);
    ISwitchControl sw(&plug, 0, 0, 2, &picture);
    IMouseMod left(true, false);
    const int frames[] = {2, 3, 1, 2};
    for (int frame : frames) {
        sw.OnMouseDown(1, 1, &left);
        EXPECT_EQ(FrameShown(&sw, 1, 1), frame);
    }
    // Frame 2 of 3 is (2 - 1) / (3 - 1) = 0.5, the value sent to parameter 2.
    EXPECT_EQ(plug.GetParam(2)->Value(), 0.5);
    sw.OnMouseDblClick(1, 1, &left);
    // From frame 2 the double click moves to frame 3, value 1.0.
    EXPECT_EQ(sw.GetValue(), 1.0) << "a double click is a click";

    const IBitmap single(strip.get(), 8, 8, 1);
    ISwitchControl one(&plug, 0, 0, -1, &single);
    one.OnMouseDown(1, 1, &left);
    // With one frame there is nothing to step through, so clicks toggle between 1.0 and 0.0.
    EXPECT_EQ(one.GetValue(), 1.0);
    one.OnMouseDown(1, 1, &left);
    EXPECT_EQ(one.GetValue(), 0.0);
}

} // namespace
