#include "tests/support/XvfbDisplay.h"

#include "tests/support/XvfbServer.h"

namespace {

// Never destroyed: Stop ends the server while the program still runs.
testsupport::XvfbServer* gServer = nullptr;
bool gTried = false;
bool gStarted = false;

} // namespace

bool XvfbDisplay::Ensure() {
    if (gTried) return gStarted;
    gTried = true;
    gServer = new testsupport::XvfbServer;
    gStarted = gServer->Start();
    return gStarted;
}

int XvfbDisplay::Number() {
    return gServer ? gServer->Number() : -1;
}

void XvfbDisplay::Stop() {
    if (gServer) gServer->Stop();
}
