/*
 * Checks that a key panel hands each key to its handler with the user pointer, and that OnKeyDown
 * returns the handler's answer, or false when there is no handler.
 */
#include "ControlTestKit.h"

#include "framework/IPanelKeyControl.h"
#include "framework/IPanelMouseControl.h"

#include <gtest/gtest.h>

namespace {

class IPanelKeyControlTest : public ::testing::Test, public ControlFixture {};

TEST_F(IPanelKeyControlTest, KeysGoToTheHandlerWhichDecides) {
    int seen = 0;
    IPanelKeyControl panel(
        &plug, IRECT(0, 0, 10, 10), COLOR_RED,
        [](void* user, int x, int y, int key) {
            *static_cast<int*>(user) = key;
            return key == 65;
        },
        &seen);
    EXPECT_TRUE(panel.OnKeyDown(1, 2, 65));
    EXPECT_FALSE(panel.OnKeyDown(1, 2, 66));
    // The handler stored 66 even though it answered false for it, so the key was delivered either
    // way.
    EXPECT_EQ(seen, 66);
    IPanelKeyControl without(&plug, IRECT(0, 0, 10, 10), COLOR_RED, nullptr, nullptr);
    EXPECT_FALSE(without.OnKeyDown(1, 2, 65));
}

} // namespace
