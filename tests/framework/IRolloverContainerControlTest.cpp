/*
 * Checks that a click on a rollover container button lights the button and also reaches its child
 * at the same coordinates, which the recording child logs.
 */
#include "ControlTestKit.h"
#include "TestControls.h"

#include "framework/IRolloverContainerControl.h"

#include <gtest/gtest.h>

namespace {

class IRolloverContainerControlTest : public ::testing::Test, public ControlFixture {};

TEST_F(IRolloverContainerControlTest, ClicksReachTheChildToo) {
    auto strip = MakeFrameStrip(8, 8, 2);
    const IBitmap picture(strip.get(), 8, 16, 2);
    std::vector<std::string> log;
    RecordingControl child(&plug, IRECT(0, 0, 8, 8), -1, &log, "child");
    IRolloverContainerControl button(&plug, 0, 0, -1, &picture, nullptr, COLOR_BLACK, COLOR_WHITE,
                                     false, &child);
    IMouseMod left(true, false);
    button.OnMouseDown(2, 3, &left);
    EXPECT_EQ(button.GetValue(), 1.0);
    // The child sees the click position unchanged, 2 and 3, not moved by the button's place.
    EXPECT_EQ(log, std::vector<std::string>({"child down 2 3"}));
}

} // namespace
