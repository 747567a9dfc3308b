#pragma once
// The pacing of the editor command's replayed gestures: how a drag is cut
// into steps, how long the window system's events are handled after each
// gesture, and so the time the whole command may take before it is stopped
// as stuck (a control waiting for an event never posted).
#include "tools/host/AUHostEditor.h"

#include <vector>

class AUHostReplay {
public:
    // The moves a drag is replayed in: one a pixel, at most kMaxDragSteps
    // (longer drags take larger steps); 0 for a click.
    static int DragSteps(const AUHostEditor::Gesture& gesture);
    // Seconds of event handling given after the gesture: about 0.05 for a
    // click, about 1 for a drag of kMaxDragSteps pixels or more.
    static double PauseSeconds(const AUHostEditor::Gesture& gesture);
    // Seconds the editor command may run with these gestures: a fixed
    // allowance for opening, drawing and the screenshot, plus a generous
    // multiple of the gestures' pauses (a loaded machine handles them
    // slower), so that no list of gestures outgrows it.
    static double TimeLimitSeconds(const std::vector<AUHostEditor::Gesture>& gestures);

    static constexpr int kMaxDragSteps = 50;
    // Handling time after each step of a drag.
    static constexpr double kStepPause = 0.02;
    // Handling time after each gesture, for what it opens or redraws.
    static constexpr double kGesturePause = 0.05;
    // The limit without gestures: the command takes a few seconds.
    static constexpr double kFixedSeconds = 60.0;
    // The limit's allowance for each second of the gestures' pauses.
    static constexpr double kPauseAllowance = 3.0;
};
