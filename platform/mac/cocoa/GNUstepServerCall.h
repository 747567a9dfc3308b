#pragma once
// The span of a call into GNUstep that reaches its servers (the pasteboard
// server, the workspace, the panels') on the host's behalf: the call raises
// no SIGPIPE in the host when a server has gone (BrokenPipeShield), and a
// signal handler GNUstep installs meanwhile is taken back (SignalDispositions):
// launching a server installs its child watcher on SIGCHLD, which would reap
// the host's own children.
//
// [main thread] No allocation.
#include "platform/mac/cocoa/BrokenPipeShield.h"
#include "platform/mac/cocoa/SignalDispositions.h"

class GNUstepServerCall {
public:
    GNUstepServerCall() = default;
    GNUstepServerCall(const GNUstepServerCall&) = delete;
    GNUstepServerCall& operator=(const GNUstepServerCall&) = delete;

private:
    // Members go in reverse order: the dispositions are put back last.
    SignalDispositions mHostSignals;
    BrokenPipeShield mShield;
};
