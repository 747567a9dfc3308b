/*
 * Checks that a rotating knob takes its picture's size as its rect and draws the picture turned
 * about the rect's centre by the angle its value picks.
 */
#include "ControlTestKit.h"

#include "framework/IKnobRotaterControl.h"

#include <gtest/gtest.h>

namespace {

class IKnobRotaterControlTest : public ::testing::Test, public ControlFixture {};

TEST_F(IKnobRotaterControlTest, DrawsThePictureTurnedByItsValue) {
    auto strip = MakeFrameStrip(20, 10, 3); // not symmetric under rotation
    const IBitmap picture(strip.get(), 20, 30, 1);
    IKnobRotaterControl knob(&plug, 40, 20, 2, &picture, -90.0, 90.0, 3);
    EXPECT_EQ(knob.GetRECT(), IRECT(40, 20, 60, 50));
    knob.SetValueFromUserInput(0.25);
    const IChannelBlend none;
    // The rect is 40..60 by 20..50, so its centre is 50,35. Value 0.25 between -90 and 90 gives
    // -90 + 0.25 × 180 = -45.
    EXPECT_EQ(DrawAlone(&knob), DrawnBy([&](IGraphics* g) {
                  return g->DrawRotatedBitmap(&picture, 50, 35, -45.0, 3, &none);
              }));
}

} // namespace
