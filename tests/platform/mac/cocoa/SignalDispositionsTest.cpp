// Signal dispositions kept across a span: whatever changed is put back,
// whatever did not is left alone.
#include "platform/mac/cocoa/SignalDispositions.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

void First(int) {}
void Second(int) {}

struct sigaction Handler(void (*handler)(int), int flags = 0, int blocked = 0) {
    struct sigaction action = {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    if (blocked) sigaddset(&action.sa_mask, blocked);
    return action;
}

struct sigaction Current(int sig) {
    struct sigaction action = {};
    sigaction(sig, nullptr, &action);
    return action;
}

// Sets each test's signals to known dispositions and puts the defaults back.
class SignalDispositionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int sig : kSignals) {
            const struct sigaction start = Handler(&First);
            ASSERT_EQ(0, sigaction(sig, &start, nullptr));
        }
    }
    void TearDown() override {
        for (int sig : kSignals) {
            const struct sigaction fallback = Handler(SIG_DFL);
            sigaction(sig, &fallback, nullptr);
        }
    }
    static constexpr int kSignals[] = {SIGUSR1, SIGUSR2, SIGHUP};
};

TEST_F(SignalDispositionsTest, PutsBackEveryChangedDisposition) {
    // What a library might do to a host's handlers.
    const struct {
        const char* what;
        struct sigaction change;
    } cases[] = {
        {"another handler", Handler(&Second)},
        {"ignored", Handler(SIG_IGN)},
        {"the default", Handler(SIG_DFL)},
        {"the same handler with other flags", Handler(&First, SA_RESTART)},
        {"the same handler blocking another signal", Handler(&First, 0, SIGALRM)},
    };
    for (const auto& c : cases) {
        {
            SignalDispositions kept;
            ASSERT_EQ(0, sigaction(SIGUSR1, &c.change, nullptr));
            ASSERT_EQ(0, sigaction(SIGUSR2, &c.change, nullptr));
        }
        for (int sig : {SIGUSR1, SIGUSR2}) {
            const struct sigaction now = Current(sig);
            EXPECT_EQ(&First, now.sa_handler) << c.what << ", signal " << sig;
            EXPECT_EQ(0, now.sa_flags & SA_RESTART) << c.what << ", signal " << sig;
            EXPECT_EQ(0, sigismember(&now.sa_mask, SIGALRM)) << c.what << ", signal " << sig;
        }
    }
}

TEST_F(SignalDispositionsTest, TouchesOnlyWhatChanged) {
    SignalDispositions kept;
    EXPECT_EQ(0, kept.Restore()) << "nothing changed";
    const struct sigaction other = Handler(&Second);
    ASSERT_EQ(0, sigaction(SIGHUP, &other, nullptr));
    EXPECT_EQ(1, kept.Restore());
    EXPECT_EQ(&First, Current(SIGHUP).sa_handler);
    EXPECT_EQ(0, kept.Restore()) << "already as it was";
}

} // namespace
