/*
 * Turns a gesture into drag steps and a pause after it, and sums a gesture list's pauses into the
 * editor command's time limit.
 */
#include "tools/host/AUHostReplay.h"

#include <algorithm>
#include <cstdlib>

int AUHostReplay::DragSteps(const AUHostEditor::Gesture& gesture) {
    // In long long: -INT_MIN does not fit an int.
    const long long distance = std::max(std::llabs(gesture.dx), std::llabs(gesture.dy));
    return static_cast<int>(std::min<long long>(distance, kMaxDragSteps));
}

double AUHostReplay::PauseSeconds(const AUHostEditor::Gesture& gesture) {
    // A 200-pixel drag takes 50 steps: 0.05 + 50 × 0.02 = 1.05 seconds; a click gets 0.05.
    return kGesturePause + DragSteps(gesture) * kStepPause;
}

double AUHostReplay::TimeLimitSeconds(const std::vector<AUHostEditor::Gesture>& gestures) {
    double pauses = 0.0;
    for (const AUHostEditor::Gesture& g : gestures) pauses += PauseSeconds(g);
    return kFixedSeconds + kPauseAllowance * pauses;
}
