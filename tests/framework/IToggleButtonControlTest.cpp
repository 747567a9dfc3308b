/*
 * Checks that a toggle button flips its value between the two clamp ends on each click inside its
 * rect and shows the matching frame, and leaves the value alone on a click outside the rect or
 * while disabled.
 */
#include "ControlTestKit.h"

#include "framework/IToggleButtonControl.h"

#include <gtest/gtest.h>

namespace {

class IToggleButtonControlTest : public ::testing::Test, public ControlFixture {};

TEST_F(IToggleButtonControlTest, FlipsBetweenTheClampEnds) {
    auto strip = MakeFrameStrip(8, 8, 2);
    const IBitmap picture(strip.get(), 8, 16, 2);
    IToggleButtonControl toggle(&plug, 0, 0, 2, &picture);
    toggle.Clamp(0.2, 0.8);
    IMouseMod left(true, false);
    toggle.OnMouseDown(1, 1, &left);
    EXPECT_EQ(toggle.GetValue(), 0.8);
    // With two frames, the high end shows frame 2 and the low end frame 1.
    EXPECT_EQ(FrameShown(&toggle, 1, 1), 2);
    toggle.OnMouseDown(1, 1, &left);
    EXPECT_EQ(toggle.GetValue(), 0.2);
    EXPECT_EQ(FrameShown(&toggle, 1, 1), 1);
    toggle.OnMouseDown(20, 20, &left); // outside the rect: clamped, not flipped
    EXPECT_EQ(toggle.GetValue(), 0.2);
    toggle.SetEnabled(false);
    toggle.OnMouseDown(1, 1, &left);
    EXPECT_EQ(toggle.GetValue(), 0.2);
}

} // namespace
