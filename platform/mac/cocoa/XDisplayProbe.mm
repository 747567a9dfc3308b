// Plain C++ over Xlib, compiled with the AppKit parts it serves. Xlib's
// names (Window, Cursor, None, Bool...) stay out of the AppKit files.
#include "platform/mac/cocoa/XDisplayProbe.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>

namespace {

// A window manager that follows the desktop conventions names its check
// window on the root window.
bool HasWindowManager(Display *display) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                          XA_WINDOW, &type, &format, &items, &after, &data);
    if (data)
        XFree(data);
    return status == Success && type == XA_WINDOW && items == 1;
}

} // namespace

XDisplayProbe::Answer XDisplayProbe::Probe() {
    Answer answer;
    const char *name = std::getenv("DISPLAY");
    if (!name || !*name)
        return answer;
    Display *display = XOpenDisplay(name);
    if (!display)
        return answer;
    answer.reachable = true;
    answer.windowManager = HasWindowManager(display);
    XCloseDisplay(display);
    return answer;
}
