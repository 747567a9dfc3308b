// ToolSignals' children: whatever the process forks starts with the signal
// mask and the write signals' actions it had before Install, so SIGTERM
// reaches it, and a child tied to its parent with EndWithParent does not
// outlive it. Install changes the whole process, so each case runs in a
// process of its own (a death test).
#include "tools/host/ToolSignals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// SIGXFSZ's and SIGPIPE's actions: true when both are ignored.
bool WriteSignalsIgnored() {
    struct sigaction fileSize, pipe;
    sigaction(SIGXFSZ, nullptr, &fileSize);
    sigaction(SIGPIPE, nullptr, &pipe);
    return fileSize.sa_handler == SIG_IGN && pipe.sa_handler == SIG_IGN;
}

// Exit status of a child that checks its own mask: 0 when SIGINT, SIGTERM,
// SIGHUP and SIGQUIT are unblocked, SIGUSR1 (blocked before Install) still
// is, and SIGXFSZ and SIGPIPE have their default actions back (a program
// it runs would keep them ignored).
int ChildMaskStatus() {
    sigset_t mask;
    sigprocmask(SIG_SETMASK, nullptr, &mask);
    int status = sigismember(&mask, SIGUSR1) == 1 ? 0 : 1;
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        if (sigismember(&mask, signal) == 1) status |= 2;
    struct sigaction fileSize, pipe;
    sigaction(SIGXFSZ, nullptr, &fileSize);
    sigaction(SIGPIPE, nullptr, &pipe);
    if (fileSize.sa_handler != SIG_DFL || pipe.sa_handler != SIG_DFL) status |= 4;
    return status;
}

[[noreturn]] void ForkAfterInstall() {
    sigset_t usr1;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    sigprocmask(SIG_BLOCK, &usr1, nullptr);
    if (!ToolSignals::Install("test")) _exit(10);
    const pid_t pid = fork();
    if (pid == 0) _exit(ChildMaskStatus());
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) _exit(11);
    // The tool itself keeps them blocked for its signal thread.
    sigset_t mask;
    pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    if (sigismember(&mask, SIGTERM) != 1 || sigismember(&mask, SIGQUIT) != 1) _exit(12);
    // A write past the file-size limit or into a closed pipe fails instead
    // of ending the tool.
    if (!WriteSignalsIgnored()) _exit(13);
    _exit(WEXITSTATUS(status));
}

TEST(ToolSignalsTest, ForkedChildStartsWithTheMaskBeforeInstall) {
    EXPECT_EXIT(ForkAfterInstall(), ::testing::ExitedWithCode(0), "");
}

// A grandchild tied to its parent, which ends at once; this process takes
// the orphan (subreaper) and reports how it ended: 0 when killed by SIGKILL.
[[noreturn]] void OrphanEnds() {
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    int tied[2];
    if (pipe(tied) != 0) _exit(12);
    const pid_t middle = fork();
    if (middle == 0) {
        const pid_t parent = getpid();
        if (fork() == 0) {
            ToolSignals::EndWithParent(parent, SIGKILL);
            if (write(tied[1], "t", 1) != 1) _exit(4);
            sleep(20);
            _exit(3);
        }
        // Ends only once the grandchild is tied to it.
        char byte;
        _exit(read(tied[0], &byte, 1) == 1 ? 0 : 5);
    }
    int status = 0;
    if (middle < 0 || waitpid(middle, &status, 0) != middle) _exit(10);
    const pid_t orphan = wait(&status);
    if (orphan < 0) _exit(11);
    _exit(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL ? 0 : 1);
}

TEST(ToolSignalsTest, ChildTiedToItsParentEndsWithIt) {
    EXPECT_EXIT(OrphanEnds(), ::testing::ExitedWithCode(0), "");
}

} // namespace
