/*
 * Checks that a rotating-mask knob draws base, mask and top through one rotated-mask call, at its
 * place and at the angle its value picks.
 */
#include "ControlTestKit.h"

#include "framework/IKnobRotatingMaskControl.h"

#include <gtest/gtest.h>

namespace {

class IKnobRotatingMaskControlTest : public ::testing::Test, public ControlFixture {};

TEST_F(IKnobRotatingMaskControlTest, DrawsTheMaskTurnedByItsValue) {
    auto base = MakeFrameStrip(16, 16, 1), mask = MakeFrameStrip(16, 8, 2),
         top = MakeFrameStrip(16, 4, 4);
    const IBitmap b(base.get(), 16, 16), m(mask.get(), 16, 16), t(top.get(), 16, 16);
    IKnobRotatingMaskControl knob(&plug, 5, 6, 2, &b, &m, &t, 0.0, 180.0);
    knob.SetValueFromUserInput(0.5);
    const IChannelBlend none;
    // Value 0.5 between 0 and 180 gives 90 degrees. Unlike the rotater, the call gets the place
    // 5,6 itself, not a centre.
    EXPECT_EQ(DrawAlone(&knob), DrawnBy([&](IGraphics* g) {
                  return g->DrawRotatedMask(&b, &m, &t, 5, 6, 90.0, &none);
              }));
}

} // namespace
