// A broken pipe on the calling thread inside the span leaves SIGPIPE
// neither pending nor delivered, and the host's own blocked or pending
// SIGPIPE stays as it was. Each case runs in a fresh process with SIGPIPE at
// the default, where a SIGPIPE let through ends the process. (The clipboard
// read, which uses it, is tested with the dialogs.)
#include "platform/mac/cocoa/BrokenPipeShield.h"

#include "tests/platform/mac/cocoa/CocoaTestSupport.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

using namespace cocoatest;

namespace {

void DefaultBrokenPipe() {
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(SIGPIPE, &fallback, nullptr);
}

// Writes to a pipe whose reader has gone; the write's errno.
int WriteToBrokenPipe() {
    int ends[2];
    if (pipe(ends) != 0) return -1;
    close(ends[0]);
    const char byte = 1;
    const ssize_t written = write(ends[1], &byte, 1);
    const int error = written < 0 ? errno : 0;
    close(ends[1]);
    return error;
}

bool Blocked() {
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    return sigismember(&mask, SIGPIPE) == 1;
}

bool Pending() {
    sigset_t pending;
    sigpending(&pending);
    return sigismember(&pending, SIGPIPE) == 1;
}

TEST(BrokenPipeShieldTest, ABrokenPipeInsideNeverReachesTheHost) {
    const struct {
        const char* what;
        bool hostBlocks;  // the host's thread blocks SIGPIPE itself
        bool hostPending; // and has one of its own pending
    } cases[] = {
        {"SIGPIPE open", false, false},
        {"SIGPIPE blocked by the host", true, false},
        {"the host's own SIGPIPE pending", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InFreshProcess([&c] {
            DefaultBrokenPipe();
            if (c.hostBlocks) {
                sigset_t pipeSet;
                sigemptyset(&pipeSet);
                sigaddset(&pipeSet, SIGPIPE);
                pthread_sigmask(SIG_BLOCK, &pipeSet, nullptr);
            }
            if (c.hostPending) pthread_kill(pthread_self(), SIGPIPE);
            {
                BrokenPipeShield shield;
                EXPECT_EQ(WriteToBrokenPipe(), EPIPE);
                EXPECT_TRUE(Blocked());
            }
            // Still alive here: nothing was delivered.
            EXPECT_EQ(Blocked(), c.hostBlocks);
            EXPECT_EQ(Pending(), c.hostPending);
        });
    }
}

} // namespace
