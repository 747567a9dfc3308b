// The editor command's time limit against the pacing of its gestures: any
// list of clicks and drags, however long, is given the time its replay
// pauses for, with room to spare, on top of the fixed allowance.
#include "tools/host/AUHostReplay.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

AUHostEditor::Gesture Click() {
    return AUHostEditor::Gesture{70, 90, 0, 0};
}

AUHostEditor::Gesture Drag(int dx, int dy) {
    return AUHostEditor::Gesture{70, 90, dx, dy};
}

TEST(AUHostReplay, DragsAreCutIntoAtMostFiftySteps) {
    const struct {
        int dx, dy, steps;
    } cases[] = {
        {0, 0, 0}, {3, -7, 7}, {-50, 0, 50}, {0, -3000, 50}, {INT_MIN, INT_MAX, 50},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.steps, AUHostReplay::DragSteps(Drag(c.dx, c.dy))) << c.dx << "," << c.dy;
    }
    EXPECT_NEAR(0.05, AUHostReplay::PauseSeconds(Click()), 1e-9);
    EXPECT_NEAR(1.05, AUHostReplay::PauseSeconds(Drag(0, -3000)), 1e-9);
}

// A fixed minute stopped any list of 55 or more long drags (a second each)
// before its screenshot.
TEST(AUHostReplay, TimeLimitGrowsWithTheGesturesAsked) {
    const struct {
        const char* name;
        int clicks, longDrags;
    } cases[] = {
        {"none", 0, 0},
        {"a click", 1, 0},
        {"55 long drags", 0, 55},
        {"clicks", 2000, 0},
        {"1000 long drags", 0, 1000},
        {"mixed", 300, 300},
    };
    for (const auto& c : cases) {
        std::vector<AUHostEditor::Gesture> gestures(c.clicks, Click());
        gestures.insert(gestures.end(), c.longDrags, Drag(0, -3000));
        double pauses = 0.0;
        for (const AUHostEditor::Gesture& g : gestures) pauses += AUHostReplay::PauseSeconds(g);
        const double limit = AUHostReplay::TimeLimitSeconds(gestures);
        // The fixed minute for start-up and screenshot stays whole, and the
        // replay itself gets at least twice its nominal pauses.
        EXPECT_GE(limit, 60.0 + 2.0 * pauses) << c.name;
        EXPECT_GE(limit, 60.0 + 2.0 * (0.05 * c.clicks + 1.05 * c.longDrags)) << c.name;
    }
}

} // namespace
