/*
 * Checks that a line knob draws exactly what one radial line call draws at the angle its value
 * selects.
 */
#include "ControlTestKit.h"

#include "framework/IKnobLineControl.h"

#include <gtest/gtest.h>

namespace {

class IKnobLineControlTest : public ::testing::Test, public ControlFixture {};

TEST_F(IKnobLineControlTest, DrawsTheRadialLineOfItsValue) {
    const IColor colour(255, 200, 10, 10);
    IKnobLineControl knob(&plug, IRECT(10, 10, 50, 50), 2, colour, -2.0, 2.0, 5.0);
    knob.SetValueFromUserInput(0.75);
    const IChannelBlend copy(IChannelBlend::kBlendClobber);
    // The centre of rect 10..50 is 30,30 and half its width is 20. Value 0.75 between -2 and 2
    // gives -2 + 0.75 × 4 = 1.0, and 5 is passed through.
    EXPECT_EQ(DrawAlone(&knob), DrawnBy([&](IGraphics* g) {
                  return g->DrawRadialLine(&colour, 30.0f, 30.0f, 1.0f, 5.0f, 20.0f, &copy, true);
              }));
}

} // namespace
