/*
 * Attaches one resize button to the fixture's graphics and clicks it with the left button. Checks
 * that the editor becomes the button's 300 x 150, that no controls are left, and that the
 * plug-in's log ends with the matching resize call.
 */
#include "ControlTestKit.h"

#include "framework/IGUIResizeButtonControl.h"

#include <gtest/gtest.h>

namespace {

class IGUIResizeButtonControlTest : public ::testing::Test, public ControlFixture {};

TEST_F(IGUIResizeButtonControlTest, ClickResizesTheEditor) {
    auto strip = MakeFrameStrip(8, 8, 2);
    const IBitmap picture(strip.get(), 8, 16, 2);
    auto* button = new IGUIResizeButtonControl(&plug, 0, 0, &picture, 300, 150);
    graphics.AttachControl(button);
    IMouseMod left(true, false);
    graphics.OnMouseDown(1, 1, &left); // deletes the button with the other controls
    EXPECT_EQ(graphics.Width(), 300);
    EXPECT_EQ(graphics.Height(), 150);
    EXPECT_EQ(graphics.NControls(), 0);
    EXPECT_EQ(plug.mLog.back(), "ResizeGraphics 300x150");
}

} // namespace
