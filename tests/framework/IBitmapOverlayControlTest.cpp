/*
 * Checks that while off, IBitmapOverlayControl draws nothing and its target is the given area.
 * Once switched on by user input it draws the second frame and its target becomes its own 20 x 20
 * rect at the origin.
 */
#include "ControlTestKit.h"

#include "framework/IBitmapOverlayControl.h"

#include <gtest/gtest.h>

namespace {

class IBitmapOverlayControlTest : public ::testing::Test, public ControlFixture {};

TEST_F(IBitmapOverlayControlTest, ShownAndHitInItsRectOnlyWhileOn) {
    auto strip = MakeFrameStrip(20, 20, 2);
    const IBitmap picture(strip.get(), 20, 40, 2);
    const IRECT area(100, 100, 110, 110);
    IBitmapOverlayControl overlay(&plug, 0, 0, -1, &picture, area);
    EXPECT_EQ(FrameShown(&overlay, 5, 5), 0);
    EXPECT_EQ(overlay.GetTargetRECT(), area);
    overlay.SetValueFromUserInput(1.0);
    EXPECT_EQ(FrameShown(&overlay, 5, 5), 2);
    EXPECT_EQ(overlay.GetTargetRECT(), IRECT(0, 0, 20, 20));
}

} // namespace
