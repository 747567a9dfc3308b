/*
 * Tests IFaderControl geometry, mouse, drag, wheel and hit testing on a ControlFixture, using a
 * one-frame 10 by 20 strip as the handle.
 */
#include "ControlTestKit.h"

#include "framework/IFaderControl.h"

#include <gtest/gtest.h>

namespace {

class IFaderControlTest : public ::testing::Test, public ControlFixture {
protected:
    std::unique_ptr<RAS_MemBitmap> strip = MakeFrameStrip(10, 20, 1);
    IBitmap handle{strip.get(), 10, 20, 1};
};

TEST_F(IFaderControlTest, HandleFollowsValueAndMouse) {
    // A vertical track of 100 with a 20-pixel handle: 80 pixels of travel.
    IFaderControl fader(&plug, 10, 5, 100, 2, &handle);
    EXPECT_EQ(fader.GetRECT(), IRECT(10, 5, 20, 105));
    // Value 0 puts the handle's top at 5 + 80 = 85, and value 1 puts it at 5.
    EXPECT_EQ(fader.GetHandleRECT(0.0), IRECT(10, 85, 20, 105));
    EXPECT_EQ(fader.GetHandleRECT(1.0), IRECT(10, 5, 20, 25));
    IMouseMod left(true, false);
    fader.OnMouseDown(12, 55, &left); // handle centred on y 55: top 45, value 0.5
    EXPECT_DOUBLE_EQ(fader.GetValue(), 0.5);
    EXPECT_DOUBLE_EQ(plug.GetParam(2)->Value(), 0.5);
    // Dragging 55 pixels up from 0.5 would pass 1.0, so the value stops at 1.0.
    fader.OnMouseDrag(12, 0, 0, -55, &left);
    EXPECT_EQ(fader.GetValue(), 1.0) << "clamped at the top";
    fader.OnMouseWheel(0, 0, &left, -25.0);
    EXPECT_DOUBLE_EQ(fader.GetValue(), 0.75);
    // At 0.75 the handle's top is 85 - 0.75 * 80 = 25, so row 25 shows the frame and row 24 does
    // not.
    EXPECT_EQ(FrameShown(&fader, 15, 25), 1) << "the handle is drawn at 0.75: top 25";
    EXPECT_EQ(FrameShown(&fader, 15, 24), 0);
}

TEST_F(IFaderControlTest, HitOnlyOnTheHandleWhenAsked) {
    // The final true limits hits to the handle: at value 0 it covers x 0 to 10.
    IFaderControl fader(&plug, 0, 0, 100, -1, &handle, IFaderControl::kHorizontal, true);
    EXPECT_EQ(fader.GetRECT(), IRECT(0, 0, 100, 20));
    EXPECT_TRUE(fader.IsHit(5, 5));
    EXPECT_FALSE(fader.IsHit(50, 5));
    IFaderControl stuck(&plug, 0, 0, 10, -1, &handle, IFaderControl::kHorizontal);
    IMouseMod left(true, false);
    stuck.OnMouseDown(9, 1, &left);
    EXPECT_EQ(stuck.GetValue(), 0.0) << "a handle as long as the track stays put";
}

} // namespace
