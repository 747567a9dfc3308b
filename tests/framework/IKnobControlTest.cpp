/*
 * Drives a knob control with drags, finer modified drags, wheel steps and a picture of zero
 * height. The tests check both the knob's value and the value that reaches parameter 2 of the
 * fixture's plug-in. Each test builds its knob through Knob(), which stores it in the fixture, and
 * moves it with Drag(), which feeds a motion to OnMouseDrag one pixel at a time.
 */
#include "ControlTestKit.h"

#include "framework/IKnobMultiControl.h"

#include <gtest/gtest.h>

namespace {

// A 100 x 100 knob with gearing 4 bound to the plain 0..1 parameter.
class IKnobControlTest : public ::testing::Test, public ControlFixture {
protected:
    // Makes a knob at 0,0 on parameter 2 with gearing 4 in the given direction. Assigning to the
    // fixture's knob destroys any knob from an earlier call, so a pointer it returned must not be
    // used afterwards.
    IKnobControl* Knob(int direction) {
        knob = std::make_unique<IKnobMultiControl>(&plug, 0, 0, 2, &picture, direction, 4.0);
        return knob.get();
    }
    // Drags by (dX, dY) in steps of one pixel, as the view reports them.
    void Drag(IKnobControl* k, int dX, int dY, IMouseMod mod = IMouseMod(true, false)) {
        // steps is the larger absolute motion, and each step sends -1, 0 or 1 on each axis. For
        // example, (0, -200) becomes 200 calls of (0, -1).
        const int steps = std::max(std::abs(dX), std::abs(dY));
        for (int i = 0; i < steps; ++i)
            k->OnMouseDrag(0, 0, dX ? dX / std::abs(dX) : 0, dY ? dY / std::abs(dY) : 0, &mod);
    }

    // One frame of 100 x 100, so with gearing 4 the full range spans 400 pixels of drag.
    std::unique_ptr<RAS_MemBitmap> strip = MakeFrameStrip(100, 100, 1);
    IBitmap picture{strip.get(), 100, 100, 1};
    std::unique_ptr<IKnobMultiControl> knob;
};

// 200 pixels upward over a 400-pixel span gives 0.5, and another 200 gives 1.0. From 1.0, 500
// pixels downward would reach -0.25, so the value stops at 0.
TEST_F(IKnobControlTest, VerticalDragOfFourHeightsSpansTheRange) {
    IKnobControl* k = Knob(IKnobControl::kVertical);
    Drag(k, 0, -200);
    EXPECT_NEAR(k->GetValue(), 0.5, 1e-12);
    EXPECT_NEAR(plug.GetParam(2)->Value(), 0.5, 1e-12) << "each step reaches the plug-in";
    Drag(k, 0, -200);
    EXPECT_NEAR(k->GetValue(), 1.0, 1e-12);
    Drag(k, 0, -50);
    EXPECT_EQ(k->GetValue(), 1.0) << "clamped at the top";
    Drag(k, 0, 500);
    EXPECT_EQ(k->GetValue(), 0.0) << "downward lowers, clamped at the bottom";
    Drag(k, 7, 0);
    EXPECT_EQ(k->GetValue(), 0.0) << "sideways motion does not turn a vertical knob";
}

// Both modifier sets need ten times the pixels: 400 pixels give 0.1, and 3600 more give the
// remaining 0.9.
TEST_F(IKnobControlTest, ShiftOrControlDragsTenTimesFiner) {
    for (IMouseMod mod : {IMouseMod(true, false, true), IMouseMod(true, false, false, true)}) {
        IKnobControl* k = Knob(IKnobControl::kVertical);
        Drag(k, 0, -400, mod);
        EXPECT_NEAR(k->GetValue(), 0.1, 1e-12);
        Drag(k, 0, -3600, mod);
        EXPECT_NEAR(k->GetValue(), 1.0, 1e-12);
    }
}

// 40 rightward over 400 gives 0.1, and 20 upward adds 0.05 for 0.15. The tie of 8 each takes dY,
// which is 8 downward, and takes away 0.02 for 0.13.
TEST_F(IKnobControlTest, HorizontalKnobFollowsTheLargerMotion) {
    IKnobControl* k = Knob(IKnobControl::kHorizontal);
    IMouseMod left(true, false);
    k->OnMouseDrag(0, 0, 40, 10, &left); // mostly rightward: dX counts
    EXPECT_NEAR(k->GetValue(), 0.1, 1e-12);
    k->OnMouseDrag(0, 0, 5, -20, &left); // mostly upward: dY counts, upward raises
    EXPECT_NEAR(k->GetValue(), 0.15, 1e-12);
    k->OnMouseDrag(0, 0, 8, 8, &left); // a tie goes to dY
    EXPECT_NEAR(k->GetValue(), 0.13, 1e-12);
    // A jump far beyond the editor (the pointer left the window): the
    // squares of the motions would overflow an int, 65536 squared to 0.
    k->OnMouseDrag(0, 0, 65536, 1000, &left);
    // 65536 / 400 is far past the top, so the value clamps at 1.0, and only if dX still counts as
    // the larger motion.
    EXPECT_EQ(k->GetValue(), 1.0) << "rightward, the larger motion";
    k->OnMouseDrag(0, 0, 1000, 65536, &left);
    EXPECT_EQ(k->GetValue(), 0.0) << "downward, the larger motion";
}

// Each wheel unit moves 0.01, and shift moves a tenth of that. So 1 gives 0.01, shift with 3 adds
// 0.003, and -5 would go below zero and clamps at 0.
TEST_F(IKnobControlTest, WheelStepsAndClamps) {
    IKnobControl* k = Knob(IKnobControl::kVertical);
    IMouseMod none, shift(false, false, true);
    k->OnMouseWheel(0, 0, &none, 1.0);
    EXPECT_NEAR(k->GetValue(), 0.01, 1e-12);
    k->OnMouseWheel(0, 0, &shift, 3.0);
    EXPECT_NEAR(k->GetValue(), 0.013, 1e-12);
    EXPECT_NEAR(plug.GetParam(2)->Value(), 0.013, 1e-12);
    k->OnMouseWheel(0, 0, &none, -5.0);
    EXPECT_EQ(k->GetValue(), 0.0);
}

// A picture of height zero leaves no pixel span to scale a drag by, so the drag must leave the
// value at 0.
TEST_F(IKnobControlTest, FlatRectIgnoresDrags) {
    const IBitmap flat(strip.get(), 100, 0, 1);
    IKnobMultiControl k(&plug, 0, 0, 2, &flat);
    IMouseMod left(true, false);
    k.OnMouseDrag(0, 0, 0, -10, &left);
    EXPECT_EQ(k.GetValue(), 0.0);
}

} // namespace
