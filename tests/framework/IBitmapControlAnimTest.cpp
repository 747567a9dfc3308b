/*
 * Checks that IBitmapControlAnim stays dirty even right after drawing, so it redraws on every
 * pass. At 1000 ms into a 0.5 Hz ping-pong cycle it still draws frame 15, the same as the
 * clock-driven variant.
 */
#include "ControlTestKit.h"
#include "TestControls.h"

#include "framework/IBitmapControlAnim.h"

#include <gtest/gtest.h>

namespace {

class IBitmapControlAnimTest : public ::testing::Test, public ControlFixture {};

TEST_F(IBitmapControlAnimTest, RedrawsEveryPassWithTheClocksFrame) {
    ManualClock clock;
    clock.Set(4000000);
    auto strip = MakeFrameStrip(4, 4, 31);
    const IBitmap picture(strip.get(), 4, 4 * 31, 31);
    IBitmapControlAnim anim(&plug, 0, 0, &picture, 0.5, true, false);
    EXPECT_TRUE(anim.IsDirty());
    clock.Advance(1000);
    EXPECT_EQ(FrameShown(&anim, 1, 1), 15);
    EXPECT_TRUE(anim.IsDirty()) << "still dirty after drawing";
}

} // namespace
