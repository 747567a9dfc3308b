/*
 * Checks how a radio button row lays out its buttons for each direction and for reversed order,
 * and how a click maps the hit button to a value. The checks also read which frame each button
 * draws.
 */
#include "ControlTestKit.h"

#include "framework/IRadioButtonsControl.h"

#include <gtest/gtest.h>

namespace {

class IRadioButtonsControlTest : public ::testing::Test, public ControlFixture {
protected:
    // Two 10 x 10 frames; in the pixel checks below an unlit button reads 1 and the lit one reads
    // 2.
    std::unique_ptr<RAS_MemBitmap> strip = MakeFrameStrip(10, 10, 2);
    IBitmap picture{strip.get(), 10, 20, 2};
};

TEST_F(IRadioButtonsControlTest, ButtonsSpreadAlongTheRect) {
    const struct {
        const char* what;
        int direction;
        bool reverse;
        IRECT first, last;
    } cases[] = {
        {"down", IRadioButtonsControl::kVertical, false, {0, 0, 10, 10}, {0, 50, 10, 60}},
        {"across", IRadioButtonsControl::kHorizontal, false, {0, 0, 10, 10}, {50, 0, 60, 10}},
        {"reversed", IRadioButtonsControl::kVertical, true, {0, 50, 10, 60}, {0, 0, 10, 10}},
    };
    for (const auto& c : cases) {
        // Three 10-pixel buttons over 60 pixels: gaps of 15.
        IRadioButtonsControl radio(&plug, IRECT(0, 0, 60, 60), 2, 3, &picture, c.direction,
                                   c.reverse);
        KIT_TypedBuf<IRECT> rects;
        ASSERT_TRUE(radio.GetButtonRects(&rects));
        ASSERT_EQ(rects.GetSize(), 3);
        EXPECT_EQ(rects[0], c.first) << c.what;
        EXPECT_EQ(rects[2], c.last) << c.what;
        // Gaps of 15 put the middle button at 25. The other coordinate is 0, so T + L is 25 both
        // down and across.
        EXPECT_EQ(rects[1].T + rects[1].L, 25) << c.what;
    }
}

TEST_F(IRadioButtonsControlTest, ClickLightsTheHitButton) {
    IRadioButtonsControl radio(&plug, IRECT(0, 0, 10, 60), 2, 3, &picture);
    IMouseMod left(true, false);
    // y = 55 falls in the third button, and value is index / (count - 1) = 2 / 2 = 1.0. y = 30
    // hits the middle one, giving 0.5.
    radio.OnMouseDown(5, 55, &left);
    EXPECT_EQ(radio.GetValue(), 1.0);
    radio.OnMouseDown(5, 30, &left);
    EXPECT_EQ(radio.GetValue(), 0.5);
    EXPECT_EQ(plug.GetParam(2)->Value(), 0.5);
    // Rows 5, 30 and 55 cut through the three buttons. kW is the row width of the drawn pixels.
    const std::vector<RAS_pixel> pixels = DrawAlone(&radio);
    EXPECT_EQ(pixels[5 * kW + 5] & 0xff, 1u);
    EXPECT_EQ(pixels[30 * kW + 5] & 0xff, 2u);
    EXPECT_EQ(pixels[55 * kW + 5] & 0xff, 1u);
    IRadioButtonsControl single(&plug, IRECT(0, 0, 10, 10), -1, 1, &picture);
    single.OnMouseDown(5, 5, &left);
    EXPECT_EQ(single.GetValue(), 1.0) << "one button: no division by zero";
}

} // namespace
