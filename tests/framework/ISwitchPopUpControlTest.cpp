/*
 * Checks that a pop-up switch steps to the next frame's value on a click while its prompt is
 * disabled, which is how it starts, and opens one menu per click once the prompt is enabled.
 */
#include "ControlTestKit.h"

#include "framework/ISwitchPopUpControl.h"

#include <gtest/gtest.h>

namespace {

class ISwitchPopUpControlTest : public ::testing::Test, public ControlFixture {};

TEST_F(ISwitchPopUpControlTest, StepsThenPromptsOnceEnabled) {
    auto strip = MakeFrameStrip(8, 8, 2);
    const IBitmap picture(strip.get(), 8, 16, 2);
    ISwitchPopUpControl sw(&plug, 0, 0, 3, &picture);
    IMouseMod left(true, false);
    sw.OnMouseDown(1, 1, &left);
    EXPECT_EQ(sw.GetValue(), 1.0);
    EXPECT_EQ(graphics.NMenus(), 0) << "prompts start disabled";
    sw.DisablePrompt(false);
    sw.OnMouseDown(1, 1, &left);
    EXPECT_EQ(graphics.NMenus(), 1) << "an enumeration prompts with a menu";
    EXPECT_EQ(sw.GetValue(), 0.0);
}

} // namespace
