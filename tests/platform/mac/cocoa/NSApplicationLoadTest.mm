// AppKit set up on demand in a host's process: nothing starts without a
// display (and a display that comes later is taken), nothing is printed,
// and the host's signal dispositions survive the component and its editor.
// Each test runs in a fresh process, where AppKit has not started yet.
#include "platform/mac/cocoa/NSApplicationLoad.h"

#include "platform/mac/cocoa/SignalDispositions.h"
#include "platform/mac/cocoa/Stemvolta_View.h"
#include "tests/platform/mac/cocoa/CocoaTestSupport.h"
#include "tests/support/UnusedDisplay.h"
#include "tests/support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

using namespace cocoatest;

namespace {

TEST(NSApplicationLoadTest, WithoutADisplayNothingStartsAndALaterDisplayIsTaken) {
    InFreshProcess([] {
        setenv("DISPLAY", UnusedDisplay().c_str(), 1);
        NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
        EXPECT_EQ(NSApplicationLoad(), NO);
        EXPECT_EQ(NSApplicationLoad(), NO);
        EXPECT_EQ(NSApp, nil);
        // Xvfb runs no window manager: AppKit starts without a word.
        ASSERT_TRUE(XvfbDisplay::Ensure());
        EXPECT_EQ(NSApplicationLoad(), YES);
        EXPECT_NE(NSApp, nil);
        EXPECT_EQ(NSApplicationLoad(), YES);
        [pool release];
    });
}

TEST(NSApplicationLoadTest, AnEditorThatCannotOpenSaysSoInOneLine) {
    const std::string unused = UnusedDisplay();
    const struct {
        const char* what;
        const char* display;
        std::string says;
    } cases[] = {
        {"DISPLAY unset", nullptr, "no X display is set (DISPLAY)"},
        {"no server there", unused.c_str(), "no X display answers at \"" + unused + "\""},
    };
    for (const auto& c : cases) {
        // "Effect": the test plug-in's name.
        const std::string line = "Effect: the editor cannot be opened: " + c.says + "\n";
        InFreshProcess(
            [&c] {
                if (c.display)
                    setenv("DISPLAY", c.display, 1);
                else
                    unsetenv("DISPLAY");
                EditorUnit unit(true);
                ASSERT_NE(unit.Graphics(), nullptr);
                EXPECT_EQ(unit.Graphics()->OpenWindow(nullptr), nullptr) << c.what;
            },
            ::testing::Eq(line));
    }
}

void HostInterrupt(int) {}
void HostTerminate(int, siginfo_t*, void*) {}

using Dispositions = std::array<struct sigaction, NSIG>;

// The flags a program sets (the C library adds one of its own).
constexpr int kProgramFlags =
    SA_NOCLDSTOP | SA_NOCLDWAIT | SA_SIGINFO | SA_ONSTACK | SA_RESTART | SA_NODEFER | SA_RESETHAND;

Dispositions ReadDispositions() {
    Dispositions all = {};
    for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, nullptr, &all[sig]);
    return all;
}

TEST(NSApplicationLoadTest, TheHostsSignalDispositionsOutlastTheComponentAndItsEditor) {
    InFreshProcess([] {
        struct sigaction interrupt = {};
        interrupt.sa_handler = &HostInterrupt;
        struct sigaction terminate = {};
        terminate.sa_sigaction = &HostTerminate;
        terminate.sa_flags = SA_SIGINFO | SA_RESTART;
        ASSERT_EQ(sigaction(SIGINT, &interrupt, nullptr), 0);
        ASSERT_EQ(sigaction(SIGTERM, &terminate, nullptr), 0);
        ASSERT_TRUE(XvfbDisplay::Ensure());
        const Dispositions before = ReadDispositions();
        {
            // Opened (its pictures come through Foundation, which starts
            // here: the host has sent no Objective-C message yet), its
            // editor opened (AppKit starts here), shown and closed, closed.
            EditorUnit unit(true);
            ASSERT_NE(unit.Graphics(), nullptr);
            NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
            Stemvolta_View* factory = [[[Stemvolta_View alloc] init] autorelease];
            NSView* view = [factory uiViewForAudioUnit:unit.Unit() withSize:NSZeroSize];
            ASSERT_NE(view, nil);
            NSWindow* window = MakeHostWindow(kWidth, kHeight);
            [[window contentView] addSubview:view];
            Pump(0.1);
            [view removeFromSuperview];
            [window close];
            [window release];
            [pool release];
        }
        const Dispositions after = ReadDispositions();
        for (int sig = 1; sig < NSIG; ++sig) {
            EXPECT_EQ(after[sig].sa_handler, before[sig].sa_handler) << "signal " << sig;
            EXPECT_EQ(after[sig].sa_flags & kProgramFlags, before[sig].sa_flags & kProgramFlags)
                << "signal " << sig;
        }
        EXPECT_EQ(after[SIGINT].sa_handler, &HostInterrupt);
        EXPECT_EQ(after[SIGTERM].sa_sigaction, &HostTerminate);
    });
}

} // namespace

namespace {

void HostHangUp(int) {}

// Whether GNUstep's handler is in place for sig: its start is under way.
bool StartHandlerIn(int sig) {
    struct sigaction now = {};
    sigaction(sig, nullptr, &now);
    return now.sa_handler != SIG_DFL && now.sa_handler != SIG_IGN &&
           SignalDispositions::InStartLibraries(reinterpret_cast<const void*>(now.sa_handler));
}

TEST(NSApplicationLoadTest, AHandlerTheHostSetsOnAnotherThreadDuringTheStartStays) {
    InFreshProcess([] {
        ASSERT_TRUE(XvfbDisplay::Ensure());
        FoundationLoad();
        std::atomic<bool> started(false);
        std::atomic<bool> seen(false);
        // The host's thread waits for the start's own SIGTERM handler, which
        // is in place only while the start runs, then installs its handler.
        std::thread host([&] {
            while (!started.load()) {
                if (!StartHandlerIn(SIGTERM)) continue;
                struct sigaction hangUp = {};
                hangUp.sa_handler = &HostHangUp;
                sigaction(SIGHUP, &hangUp, nullptr);
                seen = true;
                return;
            }
        });
        NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
        EXPECT_EQ(NSApplicationLoad(), YES);
        started = true;
        host.join();
        [pool release];
        ASSERT_TRUE(seen.load()) << "the start was over before the host's thread saw it";
        struct sigaction now = {};
        sigaction(SIGHUP, nullptr, &now);
        EXPECT_EQ(now.sa_handler, &HostHangUp);
        EXPECT_FALSE(StartHandlerIn(SIGTERM));
    });
}

} // namespace
