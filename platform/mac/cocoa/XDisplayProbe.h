#pragma once
// The X display that DISPLAY names, asked directly through Xlib before
// AppKit is set up: AppKit's own connection cannot be taken back once it
// has failed (the half-made shared application stays), so a process without
// a display must not start it, and a display slow to answer (a loaded
// machine) is given a few brief tries first.
//
// [main thread] Connects, reads the root window, disconnects; no output.

class XDisplayProbe {
public:
    struct Answer {
        bool reachable = false;     // an X server accepted the connection and answered
        bool windowManager = false; // a window manager announces itself there
    };
    // One try at the display called name.
    using Attempt = Answer (*)(const char* name);
    // Waits for milliseconds.
    using Pause = void (*)(int milliseconds);

    // The tries, and the pauses before the second, third... try.
    static constexpr int kAttempts = 4;
    static constexpr int kPausesMs[kAttempts - 1] = {20, 40, 80};

    // Unreachable when DISPLAY is unset or empty, or when no try reaches a
    // server there.
    static Answer Probe();
    // Probe of the display called name (null or empty: none) with the tries
    // and pauses given: the answer of the first try that reaches a server,
    // or the last one's. Up to kAttempts tries, kPausesMs apart.
    static Answer Probe(const char* name, Attempt attempt, Pause pause);
    // One try over Xlib: connects, waits for the server's answer to a
    // request (a round trip), looks for a window manager, disconnects.
    static Answer Connect(const char* name);
};
