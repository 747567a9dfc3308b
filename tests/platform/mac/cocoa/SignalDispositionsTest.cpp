// Signal dispositions kept across a library's start: what the start changed
// is put back, what the host changed meanwhile (from any thread) stays, and
// nothing else is touched.
#include "platform/mac/cocoa/SignalDispositions.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <csignal>
#include <thread>

namespace {

// Every test's signals start at First (see SetUp), so a disposition that was put back reads as
// &First. HostHandler's address lies in this program, not in a start library, so a handler set to
// it counts as the host's.
void First(int) {}
void HostHandler(int) {}

using Handler = void (*)(int);

// Code of the Objective-C runtime's and of GNUstep's shared objects, as a
// start would install it. Never called: the signals are not raised.
Handler LibraryCode(const char* symbol) {
    // RTLD_DEFAULT searches every object already loaded into the process; a symbol that is not
    // loaded yields nullptr, which the tests that rely on it assert against.
    return reinterpret_cast<Handler>(dlsym(RTLD_DEFAULT, symbol));
}

// The mask starts empty and gets at most one blocked signal; blocked 0 adds nothing, because no
// signal has the number 0.
struct sigaction Action(Handler handler, int flags = 0, int blocked = 0) {
    struct sigaction action = {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    if (blocked) sigaddset(&action.sa_mask, blocked);
    return action;
}

// With a null new action, sigaction only fills in the current one. The zero-initialised action
// stays empty if the call fails.
struct sigaction Current(int sig) {
    struct sigaction action = {};
    sigaction(sig, nullptr, &action);
    return action;
}

// Sets each test's signals to a handler of the host and puts the defaults
// back.
class SignalDispositionsTest : public ::testing::Test {
protected:
    // Starting every signal at First lets a test tell a put-back disposition (First) from one the
    // host set (anything else). A failed ASSERT here skips the test body.
    void SetUp() override {
        for (int sig : kSignals) {
            const struct sigaction start = Action(&First);
            ASSERT_EQ(0, sigaction(sig, &start, nullptr));
        }
    }
    // Resets to SIG_DFL after each test, so that handlers pointing into library code, which must
    // never run, do not outlive the test. Failures are not checked.
    void TearDown() override {
        for (int sig : kSignals) {
            const struct sigaction fallback = Action(SIG_DFL);
            sigaction(sig, &fallback, nullptr);
        }
    }
    static constexpr int kSignals[] = {SIGUSR1, SIGUSR2, SIGHUP, SIGPIPE};
};

// Decided by where the code lies. The runtime's, Foundation's and AppKit's symbols count as the
// start's, while the C library's sigaction, this program's own function and nullptr do not.
TEST_F(SignalDispositionsTest, KnowsTheStartsLibrariesByTheirCode) {
    const struct {
        const char* what;
        const void* code;
        bool start;
    } cases[] = {
        {"the Objective-C runtime", reinterpret_cast<void*>(LibraryCode("sel_registerName")), true},
        {"GNUstep's Foundation", reinterpret_cast<void*>(LibraryCode("NSStringFromClass")), true},
        {"GNUstep's AppKit", reinterpret_cast<void*>(LibraryCode("NSApplicationMain")), true},
        {"the C library", reinterpret_cast<void*>(&sigaction), false},
        {"this program", reinterpret_cast<void*>(&HostHandler), false},
        {"nothing", nullptr, false},
    };
    for (const auto& c : cases) {
        if (c.start) {
            // A start library's symbol must resolve; otherwise its row would only test nullptr
            // again.
            ASSERT_NE(c.code, nullptr) << c.what;
        }
        EXPECT_EQ(c.start, SignalDispositions::InStartLibraries(c.code)) << c.what;
    }
}

TEST_F(SignalDispositionsTest, PutsBackOnlyWhatTheStartChanged) {
    const Handler runtime = LibraryCode("sel_registerName");
    const Handler foundation = LibraryCode("NSStringFromClass");
    ASSERT_NE(runtime, nullptr);
    ASSERT_NE(foundation, nullptr);
    // A change of SIGUSR1 and what SIGUSR1 reads afterwards.
    const struct {
        const char* what;
        int sig;
        struct sigaction change;
        Handler after;
    } cases[] = {
        {"the runtime's handler", SIGUSR1, Action(runtime), &First},
        {"Foundation's handler with its flags", SIGUSR1, Action(foundation, SA_RESTART, SIGALRM),
         &First},
        {"the start's SIGPIPE ignored", SIGPIPE, Action(SIG_IGN), &First},
        {"the host's other handler", SIGUSR1, Action(&HostHandler), &HostHandler},
        {"the host's ignored", SIGUSR1, Action(SIG_IGN), SIG_IGN},
        {"the host's default", SIGUSR1, Action(SIG_DFL), SIG_DFL},
        {"the host's SIGPIPE default", SIGPIPE, Action(SIG_DFL), SIG_DFL},
    };
    for (const auto& c : cases) {
        {
            // kept records the dispositions when it is made and puts them back when the block
            // ends. The cases show the rule: a handler in start-library code, or SIGPIPE ignored,
            // returns to First, while a host handler, or SIG_IGN or SIG_DFL on SIGUSR1, stays as
            // changed.
            SignalDispositions kept;
            ASSERT_EQ(0, sigaction(c.sig, &c.change, nullptr));
        }
        EXPECT_EQ(c.after, Current(c.sig).sa_handler) << c.what;
        // Puts SetUp's state back so that the next case also starts from First.
        const struct sigaction start = Action(&First);
        ASSERT_EQ(0, sigaction(c.sig, &start, nullptr));
    }
}

TEST_F(SignalDispositionsTest, KeepsAHandlerTheHostSetsOnAnotherThreadDuringTheStart) {
    const Handler runtime = LibraryCode("sel_registerName");
    ASSERT_NE(runtime, nullptr);
    {
        // kept exists before both the start's changes and the host thread's, as it would around a
        // real start.
        SignalDispositions kept;
        // The start installs its own handler and ignores SIGPIPE...
        const struct sigaction startHandler = Action(runtime);
        const struct sigaction ignored = Action(SIG_IGN);
        ASSERT_EQ(0, sigaction(SIGUSR1, &startHandler, nullptr));
        ASSERT_EQ(0, sigaction(SIGPIPE, &ignored, nullptr));
        // ...while one of the host's threads installs its handlers.
        std::thread host([] {
            const struct sigaction hostHandler = Action(&HostHandler, SA_RESTART);
            sigaction(SIGUSR2, &hostHandler, nullptr);
            sigaction(SIGHUP, &hostHandler, nullptr);
        });
        // The join happens inside the scope, so the host's sigaction calls land while kept is
        // alive, before the destructor decides what to put back.
        host.join();
    }
    EXPECT_EQ(&First, Current(SIGUSR1).sa_handler);
    EXPECT_EQ(&First, Current(SIGPIPE).sa_handler);
    for (int sig : {SIGUSR2, SIGHUP}) {
        EXPECT_EQ(&HostHandler, Current(sig).sa_handler) << sig;
        // SA_RESTART is checked as well, to show that the host's whole action stays and not just
        // its handler.
        EXPECT_NE(0, Current(sig).sa_flags & SA_RESTART) << sig;
    }
}

TEST_F(SignalDispositionsTest, TouchesOnlyWhatChanged) {
    // Restore returns how many signals it put back: 0 with no change, 1 after SIGHUP moved, then 0
    // again once SIGHUP is back at First. It can therefore be called more than once.
    SignalDispositions kept;
    EXPECT_EQ(0, kept.Restore()) << "nothing changed";
    const struct sigaction other = Action(LibraryCode("sel_registerName"));
    ASSERT_EQ(0, sigaction(SIGHUP, &other, nullptr));
    EXPECT_EQ(1, kept.Restore());
    EXPECT_EQ(&First, Current(SIGHUP).sa_handler);
    EXPECT_EQ(0, kept.Restore()) << "already as it was";
}

} // namespace
