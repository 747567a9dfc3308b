/*
 * Checks that a radio button row keeps linked controls in step when it draws. The control of the
 * lit button is set to 1, the others to 0, and only a control whose value changed is marked dirty.
 * Linked controls bound to parameters show the state without any value reaching the plug-in.
 */
#include "ControlTestKit.h"

#include "framework/IBitmapControl.h"
#include "framework/IRadioButtonsControlExt.h"

#include <gtest/gtest.h>

namespace {

class IRadioButtonsControlExtTest : public ::testing::Test, public ControlFixture {};

TEST_F(IRadioButtonsControlExtTest, LinkedControlsLightWithTheirButtons) {
    auto strip = MakeFrameStrip(10, 10, 2);
    const IBitmap picture(strip.get(), 10, 20, 2);
    IRadioButtonsControlExt radio(&plug, IRECT(0, 0, 10, 30), -1, 2, &picture);
    IBitmapControl a(&plug, 50, 0, -1, &picture), b(&plug, 50, 20, -1, &picture);
    IControl* const labels[] = {&a, &b};
    ASSERT_TRUE(radio.SetLinkedControls(labels, 2));
    // 1.0 lights the second of the two buttons.
    radio.SetValueFromUserInput(1.0);
    radio.Draw(&graphics);
    EXPECT_EQ(a.GetValue(), 0.0);
    EXPECT_EQ(b.GetValue(), 1.0);
    EXPECT_TRUE(b.IsDirty());
    a.SetClean();
    b.SetClean();
    b.SetClean();
    radio.Draw(&graphics);
    EXPECT_FALSE(b.IsDirty()) << "unchanged: not redrawn again";
}

// Draw runs under the graphics mutex: a linked control bound to a
// parameter shows the lit state but never sends it to the plug-in (which
// would take the plug-in mutex there).
TEST_F(IRadioButtonsControlExtTest, LinkedControlsBoundToParametersOnlyShowTheState) {
    auto strip = MakeFrameStrip(10, 10, 2);
    const IBitmap picture(strip.get(), 10, 20, 2);
    IRadioButtonsControlExt radio(&plug, IRECT(0, 0, 10, 30), -1, 2, &picture);
    // a is bound to parameter 0 and b to parameter 2.
    IBitmapControl a(&plug, 50, 0, 0, &picture), b(&plug, 50, 20, 2, &picture);
    IControl* const labels[] = {&a, &b};
    ASSERT_TRUE(radio.SetLinkedControls(labels, 2));
    radio.SetValueFromUserInput(1.0);
    // The log is cleared so the last check sees only what Draw sends.
    plug.mLog.clear();
    a.SetClean();
    b.SetClean();
    radio.Draw(&graphics);
    EXPECT_EQ(b.GetValue(), 1.0);
    EXPECT_TRUE(b.IsDirty());
    // b shows 1.0, but parameter 2 keeps 0.0 because nothing was passed on.
    EXPECT_EQ(plug.GetParam(2)->Value(), 0.0);
    radio.SetValueFromUserInput(0.0);
    radio.Draw(&graphics);
    EXPECT_EQ(a.GetValue(), 1.0);
    EXPECT_EQ(b.GetValue(), 0.0);
    EXPECT_EQ(plug.GetParam(0)->Value(), 0.0) << "1.0 would be 12 dB";
    EXPECT_TRUE(plug.mLog.empty()) << plug.mLog.front();
}

} // namespace
