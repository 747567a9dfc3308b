/*
 * Checks that IBitmapControlExt draws the frame last passed to SetFrame rather than one derived
 * from its value. A frame past the end of the three-frame strip draws nothing.
 */
#include "ControlTestKit.h"

#include "framework/IBitmapControlExt.h"

#include <gtest/gtest.h>

namespace {

class IBitmapControlExtTest : public ::testing::Test, public ControlFixture {};

TEST_F(IBitmapControlExtTest, ShowsTheFrameItIsGivenNotTheValue) {
    auto strip = MakeFrameStrip(8, 8, 3);
    const IBitmap picture(strip.get(), 8, 24, 3);
    IBitmapControlExt control(&plug, 0, 0, -1, &picture);
    control.SetValueFromUserInput(1.0);
    EXPECT_EQ(FrameShown(&control, 2, 2), 1);
    control.SetFrame(3);
    EXPECT_EQ(FrameShown(&control, 2, 2), 3);
    control.SetFrame(4);
    EXPECT_EQ(FrameShown(&control, 2, 2), 0) << "beyond the strip: nothing";
}

} // namespace
