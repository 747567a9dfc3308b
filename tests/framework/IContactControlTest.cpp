/*
 * Checks that IContactControl sets parameter 2 to 1 while the button is down. On release it
 * returns both its own value and the parameter to 0.
 */
#include "ControlTestKit.h"

#include "framework/IContactControl.h"

#include <gtest/gtest.h>

namespace {

class IContactControlTest : public ::testing::Test, public ControlFixture {};

TEST_F(IContactControlTest, OnWhileHeldOffOnRelease) {
    auto strip = MakeFrameStrip(8, 8, 2);
    const IBitmap picture(strip.get(), 8, 16, 2);
    IContactControl contact(&plug, 0, 0, 2, &picture);
    IMouseMod left(true, false);
    contact.OnMouseDown(1, 1, &left);
    EXPECT_EQ(plug.GetParam(2)->Value(), 1.0);
    contact.OnMouseUp(1, 1, &left);
    EXPECT_EQ(contact.GetValue(), 0.0);
    EXPECT_EQ(plug.GetParam(2)->Value(), 0.0);
}

} // namespace
