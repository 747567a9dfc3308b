/*
 * Checks that an invisible switch on parameter 2 uses a clobbering blend and that plain clicks
 * flip it between 1 and 0. A click with the modifier set named alt leaves the value alone, and no
 * frame is ever drawn.
 */
#include "ControlTestKit.h"

#include "framework/IInvisibleSwitchControl.h"

#include <gtest/gtest.h>

namespace {

class IInvisibleSwitchControlTest : public ::testing::Test, public ControlFixture {};

TEST_F(IInvisibleSwitchControlTest, ClicksFlipAndNothingIsDrawn) {
    IInvisibleSwitchControl sw(&plug, IRECT(0, 0, 10, 10), 2);
    EXPECT_EQ(sw.GetBlend().mMethod, IChannelBlend::kBlendClobber);
    IMouseMod left(true, false), alt(true, false, false, false, true);
    sw.OnMouseDown(1, 1, &left);
    EXPECT_EQ(plug.GetParam(2)->Value(), 1.0);
    // A click with alt set must not flip the switch, so the value stays at 1.0 from the click
    // before.
    sw.OnMouseDown(1, 1, &alt);
    EXPECT_EQ(sw.GetValue(), 1.0);
    sw.OnMouseDown(1, 1, &left);
    EXPECT_EQ(sw.GetValue(), 0.0);
    EXPECT_EQ(FrameShown(&sw, 1, 1), 0);
}

} // namespace
