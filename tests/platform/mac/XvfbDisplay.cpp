#include "tests/platform/mac/XvfbDisplay.h"

#include "tools/host/XvfbServer.h"

#include <gtest/gtest.h>

namespace {

// Never destroyed: the environment below ends it while the program still runs.
XvfbServer* gServer = nullptr;
bool gTried = false;
bool gStarted = false;

// Ends the server after the last test, so that no process outlives the
// program.
class StopAtEnd : public ::testing::Environment {
public:
    void TearDown() override { XvfbDisplay::Stop(); }
};

const auto* gStopAtEnd = ::testing::AddGlobalTestEnvironment(new StopAtEnd);

} // namespace

bool XvfbDisplay::Ensure()
{
    if (gTried)
        return gStarted;
    gTried = true;
    gServer = new XvfbServer;
    gStarted = gServer->Start();
    return gStarted;
}

int XvfbDisplay::Number()
{
    return gServer ? gServer->Number() : -1;
}

void XvfbDisplay::Stop()
{
    if (gServer)
        gServer->Stop();
}
