#include "tests/support/XvfbDisplay.h"

#include "tests/support/XvfbServer.h"

namespace {

// Made on the first Ensure and never destroyed: Stop ends the server while
// the program still runs.
testsupport::XvfbServer* gServer = nullptr;
bool gStarted = false;

} // namespace

bool XvfbDisplay::Ensure() {
    if (!gServer) {
        gServer = new testsupport::XvfbServer;
        gStarted = gServer->Start();
    }
    return gStarted;
}

int XvfbDisplay::Number() {
    return gServer ? gServer->Number() : -1;
}

void XvfbDisplay::Stop() {
    if (gServer) gServer->Stop();
}
