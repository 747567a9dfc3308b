/*
 * Checks that a multi-frame knob takes one frame's size as its rect at the given place. It must
 * show the frame picked by its value across that whole rect, and a one-frame picture must show
 * frame 1 whatever the value.
 */
#include "ControlTestKit.h"

#include "framework/IKnobMultiControl.h"

#include <gtest/gtest.h>

namespace {

// A strip of 180 frames, each 20 x 20, stacked to 3600 pixels high.
constexpr int kFrames = 180, kSize = 20;

class IKnobMultiControlTest : public ::testing::Test, public ControlFixture {
protected:
    IKnobMultiControlTest()
        : strip(MakeFrameStrip(kSize, kSize, kFrames)),
          picture(strip.get(), kSize, kSize * kFrames, kFrames),
          knob(&plug, 30, 40, 2, &picture, IKnobControl::kVertical, 4.0) {}

    std::unique_ptr<RAS_MemBitmap> strip;
    IBitmap picture;
    IKnobMultiControl knob;
};

TEST_F(IKnobMultiControlTest, RectIsOneFrameAtThePlace) {
    EXPECT_EQ(knob.GetRECT(), IRECT(30, 40, 30 + kSize, 40 + kSize));
}

TEST_F(IKnobMultiControlTest, ValueSelectsTheFrame) {
    const struct {
        double value;
        int frame;
    } cases[] = {{0.0, 1}, {0.5, 91}, {1.0, 180}, {0.9972, 179}, {0.9973, 180}, {-0.3, 1}};
    // Frames are counted from 1 over value × 179. For 0.5 that is 89.5, shown as frame 91. For
    // 0.9972 it is 178.499 and frame 179, and for 0.9973 it is 178.517 and frame 180. -0.3 clamps
    // to 0 and frame 1.
    for (const auto& c : cases) {
        knob.SetValueFromUserInput(c.value); // clamped into 0..1 on the way
        EXPECT_EQ(FrameShown(&knob, 35, 45), c.frame) << c.value;
        EXPECT_EQ(FrameShown(&knob, 30 + kSize - 1, 40 + kSize - 1), c.frame) << "whole frame";
    }
}

TEST_F(IKnobMultiControlTest, UnframedPictureAlwaysShowsItsOnlyFrame) {
    const IBitmap single(strip.get(), kSize, kSize, 1);
    IKnobMultiControl plain(&plug, 0, 0, -1, &single);
    plain.SetValueFromUserInput(1.0);
    EXPECT_EQ(FrameShown(&plain, 5, 5), 1);
}

} // namespace
