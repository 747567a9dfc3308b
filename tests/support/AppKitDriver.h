#pragma once
// Drives AppKit as a window system and its user would, for the editor tests:
// handles the application's events for a while, posts mouse events to a
// window, opens a host window at the screen's top-left corner and reads the
// screen's pixels back (ImageMagick's import, into a temporary folder).
//
// [main thread] needs a display (DISPLAY set) and the shared application.
#ifdef __OBJC__
@class NSWindow;
#endif

#include "raster/RAS_IBitmap.h"

#include <memory>

namespace testsupport {

// Handles the application's events for seconds (timers fire meanwhile).
void PumpEvents(double seconds);

// The screen's top-left w x h pixels; null when import fails.
std::unique_ptr<RAS_IBitmap> ScreenPixels(int w, int h);

#ifdef __OBJC__
// Queues a mouse event of type (an NSEventType) at editor pixel (x, y) of a
// window h pixels high, as the window system would deliver it; the next
// PumpEvents, or a control's own event loop, handles it.
void QueueMouse(NSWindow* window, unsigned long type, int x, int y, int h, int clicks = 1,
                unsigned long flags = 0);
// QueueMouse, then handles the events for a moment.
void PostMouse(NSWindow* window, unsigned long type, int x, int y, int h, int clicks = 1,
               unsigned long flags = 0);
// A borderless window of w x h at the screen's top-left corner, shown; the
// caller releases it (it is not released when closed).
NSWindow* MakeTopLeftWindow(int w, int h);
#endif

} // namespace testsupport
