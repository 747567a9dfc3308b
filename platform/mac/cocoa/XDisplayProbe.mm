// Plain C++ over Xlib, compiled with the AppKit parts it serves. Xlib's
// names (Window, Cursor, None, Bool...) stay out of the AppKit files.
#include "platform/mac/cocoa/XDisplayProbe.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace {

// A window manager that follows the desktop conventions names its check
// window on the root window.
bool HasWindowManager(Display* display) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                          XA_WINDOW, &type, &format, &items, &after, &data);
    if (data) XFree(data);
    return status == Success && type == XA_WINDOW && items == 1;
}

void Sleep(int milliseconds) {
    timespec span = {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    while (nanosleep(&span, &span) != 0 && errno == EINTR) {
    }
}

} // namespace

XDisplayProbe::Answer XDisplayProbe::Probe() {
    return Probe(std::getenv("DISPLAY"), &Connect, &Sleep);
}

XDisplayProbe::Answer XDisplayProbe::Probe(const char* name, Attempt attempt, Pause pause) {
    Answer answer;
    if (!name || !*name) return answer;
    for (int i = 0; i < kAttempts; ++i) {
        if (i > 0) pause(kPausesMs[i - 1]);
        answer = attempt(name);
        if (answer.reachable) break;
    }
    return answer;
}

XDisplayProbe::Answer XDisplayProbe::Connect(const char* name) {
    Answer answer;
    Display* display = XOpenDisplay(name);
    if (!display) return answer;
    // Accepting the connection is not yet answering: wait for a reply.
    XSync(display, False);
    answer.reachable = true;
    answer.windowManager = HasWindowManager(display);
    XCloseDisplay(display);
    return answer;
}
