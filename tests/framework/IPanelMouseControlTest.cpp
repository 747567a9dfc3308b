/*
 * Checks that a mouse panel passes the release position to its handler with the user pointer, and
 * that a panel without a handler takes a release without calling anything.
 */
#include "ControlTestKit.h"

#include "framework/IPanelMouseControl.h"

#include <gtest/gtest.h>

namespace {

class IPanelMouseControlTest : public ::testing::Test, public ControlFixture {};

TEST_F(IPanelMouseControlTest, ReleasesGoToTheHandler) {
    int where[2] = {-1, -1};
    IPanelMouseControl panel(
        &plug, IRECT(0, 0, 10, 10), COLOR_RED,
        [](void* user, int x, int y, IMouseMod*) {
            static_cast<int*>(user)[0] = x;
            static_cast<int*>(user)[1] = y;
        },
        where);
    IMouseMod left(true, false);
    panel.OnMouseUp(3, 4, &left);
    EXPECT_EQ(where[0], 3);
    EXPECT_EQ(where[1], 4);
    // With a null handler the release has nowhere to go and must not be called through.
    IPanelMouseControl without(&plug, IRECT(0, 0, 10, 10), COLOR_RED, nullptr, nullptr);
    without.OnMouseUp(3, 4, &left); // ignored
}

} // namespace
