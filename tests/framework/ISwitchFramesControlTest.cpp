/*
 * Checks that a frames switch cuts its rect into one part per bitmap frame, sets its value and its
 * parameter from the part clicked, takes a plain switch step on a click in no part, and stacks its
 * parts vertically when the last argument is left off.
 */
#include "ControlTestKit.h"

#include "framework/ISwitchFramesControl.h"

#include <gtest/gtest.h>

namespace {

class ISwitchFramesControlTest : public ::testing::Test, public ControlFixture {};

TEST_F(ISwitchFramesControlTest, ClickPicksThePartUnderTheMouse) {
    auto strip = MakeFrameStrip(10, 10, 3);
    const IBitmap picture(strip.get(), 10, 30, 3);
    ISwitchFramesControl sw(&plug, 5, 20, 2, &picture, true);
    ASSERT_EQ(sw.NParts(), 3);
    // 10 pixels in 3 parts: starts at trunc(i x 3.33), each 3 wide.
    EXPECT_EQ(*sw.GetPart(0), IRECT(5, 20, 8, 30));
    EXPECT_EQ(*sw.GetPart(1), IRECT(8, 20, 11, 30));
    EXPECT_EQ(*sw.GetPart(2), IRECT(11, 20, 14, 30));
    IMouseMod left(true, false);
    sw.OnMouseDown(12, 25, &left);
    // x = 12 lies in part 2, the last of three, so the value is 1.0, while part 1 gives 0.5.
    EXPECT_EQ(sw.GetValue(), 1.0);
    sw.OnMouseDown(9, 25, &left);
    EXPECT_EQ(sw.GetValue(), 0.5);
    EXPECT_EQ(plug.GetParam(2)->Value(), 0.5);
    sw.OnMouseDown(14, 25, &left); // in no part: the plain switch step
    EXPECT_EQ(sw.GetValue(), 1.0);

    ISwitchFramesControl vertical(&plug, 0, 0, -1, &picture);
    EXPECT_EQ(*vertical.GetPart(1), IRECT(0, 3, 10, 6));
}

} // namespace
