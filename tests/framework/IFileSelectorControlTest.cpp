/*
 * Tests that clicking IFileSelectorControl runs the dialog, which cancels when headless, sets the
 * value to 1 on parameter 2 and marks a single redraw.
 */
#include "ControlTestKit.h"

#include "framework/IFileSelectorControl.h"

#include <gtest/gtest.h>

namespace {

class IFileSelectorControlTest : public ::testing::Test, public ControlFixture {};

TEST_F(IFileSelectorControlTest, DialogTogglesTheValueAndRedrawsOnce) {
    auto strip = MakeFrameStrip(8, 8, 1);
    const IBitmap picture(strip.get(), 8, 8);
    IFileSelectorControl selector(&plug, IRECT(0, 0, 8, 8), 2, &picture,
                                  IFileSelectorControl::kOpen, "/tmp", "wav aif");
    selector.SetLastSelectedFileFromPlug("old.wav");
    // The control is made clean before the click, so the dirty flag seen below comes from the
    // dialog.
    selector.SetClean();
    IMouseMod left(true, false);
    selector.OnMouseDown(1, 1, &left);
    EXPECT_STREQ(selector.GetLastSelectedFile(), "") << "the headless dialog cancels";
    EXPECT_EQ(selector.GetValue(), 1.0);
    EXPECT_EQ(plug.GetParam(2)->Value(), 1.0);
    EXPECT_EQ(selector.GetState(), IFileSelectorControl::kDone);
    selector.SetClean();
    // The dirty flag reports true once and is then cleared.
    EXPECT_TRUE(selector.IsDirty()) << "once after the dialog";
    EXPECT_FALSE(selector.IsDirty());
    EXPECT_EQ(FrameShown(&selector, 1, 1), 0) << "the picture only shows during the dialog";
}

} // namespace
