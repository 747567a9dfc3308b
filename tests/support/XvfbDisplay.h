#pragma once
// An X server of the program's own: Xvfb on a display number it picks
// itself (-displayfd), started on first use and ended by its process id
// (Stop, which the program calls at its end; a killed program takes the
// server with it). AppKit (GNUstep) connects to DISPLAY once per process,
// so one server serves the whole program.

class XvfbDisplay {
public:
    // [main thread] Starts the server once (screen 1024 x 768 x 24) and
    // points DISPLAY at it. False when it cannot be started; later calls
    // return the first answer.
    static bool Ensure();
    // The display number, -1 while none runs.
    static int Number();
    // Ends the server (SIGTERM, then SIGKILL after 2 s) and waits for it.
    static void Stop();
};
