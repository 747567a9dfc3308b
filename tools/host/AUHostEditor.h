#pragma once
// A component's editor opened the way a Cocoa host opens it: the CocoaUI
// property names the view factory class, which the bundle's library has
// registered; the factory's view goes into a borderless window at the
// screen's top-left corner. Mouse gestures are posted to the window as the
// window system would deliver them, and a screenshot of the window is taken
// with ImageMagick's import.
//
// [main thread] needs a display (DISPLAY set).
#include <AudioUnit/AudioUnit.h>

#ifdef __OBJC__
@class NSWindow;
#endif

#include <string>
#include <vector>

class AUHostEditor {
public:
    // A click at (x, y) in editor pixels, or with a distance a drag from
    // there by (dx, dy) in steps of a pixel (at most 50 steps: longer drags
    // take larger ones), then the release.
    struct Gesture {
        int x = 0, y = 0;
        int dx = 0, dy = 0;
    };

    // Opens the editor, replays the gestures, waits for the editor to
    // redraw, writes the screenshot (PNG, the editor's size) and closes the
    // editor. False, with *error set, when no display can be opened, the
    // component has no Cocoa view, its class is not loaded, the view is not
    // given or the screenshot cannot be taken.
    static bool Run(AudioUnit unit, const std::vector<Gesture>& gestures,
                    const std::string& screenshot, std::string* error);

    // Handles the window system's events for seconds (timers fire
    // meanwhile).
    static void Pump(double seconds);
    // Writes the screen's top-left w x h pixels to path (PNG); false when
    // ImageMagick's import fails.
    static bool Screenshot(const std::string& path, int w, int h);
#ifdef __OBJC__
    // Posts a mouse event of type (an NSEventType) at editor pixel (x, y) of
    // a window h pixels high, as the window system would deliver it, then
    // pumps the events for a moment.
    static void PostMouse(NSWindow* window, unsigned long type, int x, int y, int h, int clicks = 1,
                          unsigned long flags = 0);
    // Queues the event PostMouse posts, without pumping: the next Pump, or
    // a control's own event loop, handles it.
    static void QueueMouse(NSWindow* window, unsigned long type, int x, int y, int h,
                           int clicks = 1, unsigned long flags = 0);
    // A borderless window of w x h at the screen's top-left corner, shown;
    // the caller releases it (it is not released when closed).
    static NSWindow* MakeWindow(int w, int h);
#endif
};
