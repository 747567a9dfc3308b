#pragma once
// The X display that DISPLAY names, asked directly through Xlib before
// AppKit is set up: AppKit's own connection cannot be taken back once it
// has failed (the half-made shared application stays), so a process without
// a display must not start it.
//
// [main thread] Connects, reads the root window, disconnects; no output.

class XDisplayProbe {
public:
    struct Answer {
        bool reachable = false;     // an X server accepted the connection
        bool windowManager = false; // a window manager announces itself there
    };
    // Unreachable when DISPLAY is unset or empty or nothing answers there.
    static Answer Probe();
};
