/*
 * Blocks SIGPIPE on the calling thread for the object's lifetime. The destructor takes off a
 * SIGPIPE that became pending during the span, then restores the earlier block state.
 */
#include "platform/mac/cocoa/BrokenPipeShield.h"

#include <pthread.h>

#include <ctime>

namespace {

sigset_t BrokenPipe() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    return set;
}

bool Pending() {
    sigset_t pending;
    return sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
}

} // namespace

BrokenPipeShield::BrokenPipeShield() {
    const sigset_t pipe = BrokenPipe();
    sigset_t previous;
    // If the mask cannot be changed, the shield stays inactive and the destructor does nothing.
    if (pthread_sigmask(SIG_BLOCK, &pipe, &previous) != 0) return;
    mActive = true;
    mWasBlocked = sigismember(&previous, SIGPIPE) == 1;
    mWasPending = Pending();
}

BrokenPipeShield::~BrokenPipeShield() {
    if (!mActive) return;
    const sigset_t pipe = BrokenPipe();
    if (!mWasPending && Pending()) {
        const timespec now = {0, 0};
        // With a zero timeout, sigtimedwait takes the pending signal off without waiting.
        sigtimedwait(&pipe, nullptr, &now);
    }
    // Only SIGPIPE: whatever else the call did to the mask is its business.
    if (!mWasBlocked) pthread_sigmask(SIG_UNBLOCK, &pipe, nullptr);
}
