#pragma once
// The span of a call into GNUstep that reaches its servers (the pasteboard
// server, the workspace, the panels') on the host's behalf: the call raises
// no SIGPIPE in the host when a server has gone (BrokenPipeShield), and a
// signal handler GNUstep installs meanwhile is taken back (SignalDispositions):
// launching a server installs its child watcher on SIGCHLD, which would reap
// the host's own children.
//
// A connection to a server that has gone makes GNUstep raise (a broken
// pipe, a port that timed out): Run takes that exception, which would
// otherwise leave the plug-in into the host.
//
// [main thread] No allocation.
#include "platform/mac/cocoa/BrokenPipeShield.h"
#include "platform/mac/cocoa/SignalDispositions.h"

class GNUstepServerCall {
public:
    GNUstepServerCall() = default;
    GNUstepServerCall(const GNUstepServerCall&) = delete;
    GNUstepServerCall& operator=(const GNUstepServerCall&) = delete;

    // Runs call within the span; false when GNUstep raised meanwhile (the
    // exception ends here; what call had done up to then stays done). Only
    // a C++ catch-all takes GNUstep's exceptions safely in this runtime.
    template <typename Call> static bool Run(Call&& call) noexcept {
        GNUstepServerCall span;
        try {
            call();
            return true;
        } catch (...) {
            return false;
        }
    }

private:
    // Members go in reverse order: the dispositions are put back last.
    SignalDispositions mHostSignals;
    BrokenPipeShield mShield;
};
