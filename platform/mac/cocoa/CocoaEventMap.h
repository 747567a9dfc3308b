#pragma once
// The arithmetic of the Cocoa editor view, free of AppKit so that it can be
// tested on its own: modifier records from an event's modifier flags,
// coordinates between the view (origin bottom-left, y up) and the GUI
// (origin top-left, y down), key numbers for the GUI core, wheel deltas and
// the characters a text entry accepts.
#include "framework/IMouseMod.h"
#include "framework/IRECT.h"

#include <cstdint>

class CocoaEventMap {
public:
    // Modifier flag bits of an AppKit event.
    static constexpr uint64_t kShift = 1u << 17;
    static constexpr uint64_t kControl = 1u << 18;
    static constexpr uint64_t kOption = 1u << 19;
    static constexpr uint64_t kCommand = 1u << 20;

    // Left-button, move, wheel and key events: L set, R and Cmd from
    // command, S, C, A from shift, control, option.
    static IMouseMod LeftMod(uint64_t flags);
    // Right-button events: R set, never L or Cmd.
    static IMouseMod RightMod(uint64_t flags);

    // A point in view coordinates to GUI coordinates of an editor height
    // pixels high: x = (int) vx - 2, y = height - (int) vy - 3.
    static void ViewToGUI(double vx, double vy, int height, int* x, int* y);
    // A GUI rect as a view rect {x, y, w, h}: (L, H - B - 1, R - L + 1,
    // B - T + 1). The extra pixel covers the inclusive edges of IRECT's
    // intersection rule.
    struct ViewRect {
        double x, y, w, h;
    };
    static ViewRect GUIToView(const IRECT& rect, int height);
    // A view rect as a GUI rect {x, H - y - h, x + w, H - y}, each value
    // truncated to an integer first.
    static IRECT ViewToGUI(const ViewRect& rect, int height);

    // No key code of the Mac keyboard.
    static constexpr int kNoMacKey = -1;
    // The Mac key code of an X server key code, for the keys the view
    // treats by code (space 49, arrows 123 left, 124 right, 125 down, 126
    // up); kNoMacKey for every other key. Codes of the evdev keymap (Xvfb's
    // and every current X server's).
    static int MacKeyCodeFromX(int xKeyCode);

    // The key is not the GUI's: hand the event to the next responder.
    static constexpr int kNextResponder = -2;
    // The GUI core's key number of a key event: space 0; arrows up 1,
    // down 2, left 3, right 4; "0".."9" 5..14; letters 15..40 in either
    // case; characters below 13 kNextResponder; anything else 41.
    // character: the event's one character (UTF-16 unit).
    static int GUIKey(int macKeyCode, unsigned character);

    // The wheel delta handed to the GUI core: the precise delta / 10 when
    // the event has precise deltas, else the line delta.
    static double WheelDelta(bool precise, double scrollingDeltaY, double deltaY);

    // Characters a text entry accepts for a parameter type (IParam's
    // EParamType): "0123456789.-+" for doubles, "0123456789-+" for
    // booleans, integers and enumerations, null (no filter) for any other.
    static const char* AcceptableCharacters(int paramType);
};
