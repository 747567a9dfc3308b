#pragma once
// A span in which a write to a pipe or socket whose reader has gone cannot
// raise SIGPIPE in the host's process, for calls into GNUstep that talk to
// its servers (the pasteboard server, the workspace): GNUstep ignores
// SIGPIPE, but the host's own disposition is back once GNUstep has started,
// and at the default one broken pipe ends the host. A broken pipe raises
// SIGPIPE on the thread that wrote; it is blocked on the calling thread for
// the span, and one raised meanwhile is taken off before it is unblocked,
// unless one was pending already when the span began (that one is the
// host's and stays).
//
// [any thread] No allocation. Covers writes made on the calling thread.
#include <csignal>

class BrokenPipeShield {
public:
    BrokenPipeShield();
    // Takes off a SIGPIPE raised during the span and unblocks SIGPIPE again
    // when the span blocked it.
    ~BrokenPipeShield();
    BrokenPipeShield(const BrokenPipeShield&) = delete;
    BrokenPipeShield& operator=(const BrokenPipeShield&) = delete;

private:
    bool mWasBlocked = false;
    bool mWasPending = false;
    bool mActive = false;
};
