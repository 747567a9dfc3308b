#pragma once
// An X server for a test or benchmark on a machine without a display: Xvfb
// on a display number it picks itself (-displayfd), ended by its process id
// when the object goes (and by the kernel should the program be killed
// first). auhost has its own in tools/host/: tests may include from tools/
// only the code they test, and auhost links nothing from tests/.
//
// [main thread]
#include <sys/types.h>

namespace testsupport {

class XvfbServer {
public:
    XvfbServer() = default;
    // Stop.
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // Starts the server (screen 1024 x 768 x 24) and points DISPLAY at it.
    // False when Xvfb cannot be started or names no display within 10 s.
    bool Start();
    // Ends the server (SIGTERM, then SIGKILL after 2 s) and waits for it.
    void Stop();
    // The display number, -1 while none runs.
    int Number() const { return mNumber; }

private:
    pid_t mPid = -1;
    int mNumber = -1;
};

} // namespace testsupport
