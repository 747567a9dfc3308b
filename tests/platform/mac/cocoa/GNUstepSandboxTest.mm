// Two test programs side by side: a pasteboard server that another program
// launched on its own X server neither shows that program's clipboard here
// nor takes this program's clipboard with it when that program ends, and
// neither its servers nor its private folder outlive it. The other program
// is this one, run again in the peer's role.
#include "tests/support/GNUstepSandbox.h"

#include "tests/platform/mac/cocoa/CocoaTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

using namespace cocoatest;

namespace {

// In the peer's environment: the descriptor it reports readiness on.
constexpr const char* kPeer = "STEMVOLTA_PASTEBOARD_PEER";
constexpr const char* kPeerText = "the other program's";

// The general pasteboard's string: "(none)" without one, "(exception)" when
// the call raised (a broken connection to the server).
std::string Clipboard() {
    try {
        NSString* text = [[NSPasteboard generalPasteboard] stringForType:NSStringPboardType];
        return text ? [text UTF8String] : "(none)";
    } catch (...) {
        return "(exception)";
    }
}

bool SetClipboard(NSString* text) {
    try {
        NSPasteboard* board = [NSPasteboard generalPasteboard];
        [board declareTypes:[NSArray arrayWithObject:NSStringPboardType] owner:nil];
        return [board setString:text forType:NSStringPboardType];
    } catch (...) {
        return false;
    }
}

// The peer's role: puts its text on its clipboard, reports its private
// folder and its servers' process ids on fd, and ends (its X server with it)
// when its standard input closes.
void PlayPeer(int fd) {
    ASSERT_TRUE(SetClipboard([NSString stringWithUTF8String:kPeerText]));
    std::string report = testsupport::GNUstepSandbox::Folder();
    for (const char* server : {"gpbs", "gdnc"})
        for (const int pid : testsupport::GNUstepSandbox::Servers(server))
            report += " " + std::to_string(pid);
    report += "\n"; // the end: the peer's own children hold fd too
    ASSERT_EQ(write(fd, report.data(), report.size()), (ssize_t)report.size());
    close(fd);
    char byte;
    while (read(0, &byte, 1) > 0) {
    }
}

// This program run again in the peer's role, as a child.
class Peer {
public:
    explicit Peer(const std::string& test) {
        int input[2], ready[2];
        if (pipe2(input, O_CLOEXEC) != 0) return;
        if (pipe2(ready, O_CLOEXEC) != 0) {
            close(input[0]);
            close(input[1]);
            return;
        }
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) env.push_back(*e);
        env.push_back(std::string(kPeer) + "=" + std::to_string(ready[1]));
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(&e[0]);
        envp.push_back(nullptr);
        std::string filter = "--gtest_filter=" + test;
        char* argv[] = {const_cast<char*>("/proc/self/exe"), &filter[0],
                        const_cast<char*>("--gtest_brief=1"), nullptr};
        mPid = fork();
        if (mPid == 0) {
            dup2(input[0], 0);
            fcntl(ready[1], F_SETFD, 0);
            execve(argv[0], argv, envp.data());
            _exit(127);
        }
        close(input[0]);
        close(ready[1]);
        mInput = input[1];
        mReady = ready[0];
    }
    ~Peer() {
        if (mPid > 0) {
            kill(mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
        }
        CloseFds();
    }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    // Once the peer has put its text on its clipboard, its report (the
    // deadline is for a stuck peer); "" when none came.
    std::string WaitReport() {
        std::string report;
        char part[256];
        pollfd p = {mReady, POLLIN, 0};
        while (mPid > 0 && poll(&p, 1, 60000) == 1) {
            const ssize_t got = read(mReady, part, sizeof part);
            if (got <= 0) break;
            report.append(part, (size_t)got);
            if (report.back() == '\n') break;
        }
        return report;
    }
    // Ends the peer; its exit code, -1 when it did not exit by itself.
    int End() {
        CloseFds();
        int status = 0;
        for (int waited = 0; waited < 60000; waited += 10) {
            if (waitpid(mPid, &status, WNOHANG) == mPid) {
                mPid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            const timespec pause = {0, 10 * 1000 * 1000};
            nanosleep(&pause, nullptr);
        }
        return -1;
    }

private:
    void CloseFds() {
        if (mInput >= 0) close(mInput);
        if (mReady >= 0) close(mReady);
        mInput = mReady = -1;
    }
    pid_t mPid = -1;
    int mInput = -1;
    int mReady = -1;
};

class GNUstepSandboxTest : public AppKitTest {};

TEST_F(GNUstepSandboxTest, AnotherProgramsPasteboardNeitherShowsHereNorEndsThisOnes) {
    if (const char* fd = std::getenv(kPeer)) {
        PlayPeer(std::atoi(fd));
        return;
    }
    EXPECT_TRUE(testsupport::GNUstepSandbox::Active());
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    Peer peer(std::string(info->test_suite_name()) + "." + info->name());
    std::istringstream report(peer.WaitReport());
    std::string folder;
    report >> folder;
    std::vector<int> servers;
    for (int pid; report >> pid;) servers.push_back(pid);
    EXPECT_NE(Clipboard(), kPeerText);
    ASSERT_TRUE(SetClipboard(@"this program's"));
    EXPECT_EQ(peer.End(), 0);
    EXPECT_EQ(Clipboard(), "this program's");
    // Nothing of the peer's outlives it.
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(access(folder.c_str(), F_OK), 0) << folder;
    EXPECT_FALSE(servers.empty());
    for (const int pid : servers)
        EXPECT_TRUE(kill(pid, 0) != 0 && errno == ESRCH) << "server " << pid << " still runs";
}

} // namespace
