/*
 * Converts AppKit event data into the GUI core's values and back: modifier records from flag bits,
 * points and rects flipped between bottom-up view and top-down GUI coordinates, X key codes to Mac
 * key codes, GUI key numbers, wheel deltas and text-entry filters. Each function works only on its
 * arguments and keeps no state.
 */
#include "platform/mac/cocoa/CocoaEventMap.h"

// [any thread] every function below: plain arithmetic.

IMouseMod CocoaEventMap::LeftMod(uint64_t flags) {
    // Command sets both the R bit and Cmd, so a command-click reaches the GUI flagged as a
    // right-button click as well.
    const bool command = (flags & kCommand) != 0;
    return IMouseMod(true, command, (flags & kShift) != 0, (flags & kControl) != 0,
                     (flags & kOption) != 0, command);
}

IMouseMod CocoaEventMap::RightMod(uint64_t flags) {
    return IMouseMod(false, true, (flags & kShift) != 0, (flags & kControl) != 0,
                     (flags & kOption) != 0, false);
}

void CocoaEventMap::ViewToGUI(double vx, double vy, int height, int* x, int* y) {
    *x = static_cast<int>(vx) - 2;
    *y = height - static_cast<int>(vy) - 3;
}

CocoaEventMap::ViewRect CocoaEventMap::GUIToView(const IRECT& rect, int height) {
    // Example: height 100 and rect L 10, T 20, R 29, B 39 give view x 10, y 100 - 39 - 1 = 60, w
    // 20, h 20.
    return {static_cast<double>(rect.L), static_cast<double>(height - rect.B - 1),
            static_cast<double>(rect.R - rect.L + 1), static_cast<double>(rect.B - rect.T + 1)};
}

IRECT CocoaEventMap::ViewToGUI(const ViewRect& rect, int height) {
    const int x = static_cast<int>(rect.x);
    const int y = static_cast<int>(rect.y);
    const int w = static_cast<int>(rect.w);
    const int h = static_cast<int>(rect.h);
    // Example: height 100 and view rect x 10, y 60, w 20, h 20 give L 10, T 20, R 30, B 40. R and
    // B are one more than GUIToView's input, because this direction adds no inclusive-edge pixel.
    return IRECT(x, height - y - h, x + w, height - y);
}

int CocoaEventMap::MacKeyCodeFromX(int xKeyCode) {
    switch (xKeyCode) {
    case 65:
        return 49; // space
    case 113:
        return 123; // left
    case 114:
        return 124; // right
    case 116:
        return 125; // down
    case 111:
        return 126; // up
    default:
        return kNoMacKey;
    }
}

int CocoaEventMap::GUIKey(int macKeyCode, unsigned character) {
    switch (macKeyCode) {
    case 49:
        return 0;
    case 123:
        return 3;
    case 124:
        return 4;
    case 125:
        return 2;
    case 126:
        return 1;
    default:
        break;
    }
    // The offsets make the ranges adjoin: '0' (48) becomes 5, and 'A' (65) and 'a' (97) both
    // become 15, so letters match in either case.
    if (character >= '0' && character <= '9') return static_cast<int>(character) - 43;
    if (character >= 'A' && character <= 'Z') return static_cast<int>(character) - 50;
    if (character >= 'a' && character <= 'z') return static_cast<int>(character) - 82;
    if (character < 13) return kNextResponder;
    return 41;
}

double CocoaEventMap::WheelDelta(bool precise, double scrollingDeltaY, double deltaY) {
    return precise ? scrollingDeltaY / 10.0 : deltaY;
}

const char* CocoaEventMap::AcceptableCharacters(int paramType) {
    switch (paramType) {
    case 4:
        return "0123456789.-+";
    case 1:
    case 2:
    case 3:
        return "0123456789-+";
    default:
        return nullptr;
    }
}
