/*
 * Forks a child (through ForkTied) that runs Xvfb and learns its display number over a pipe whose
 * write end the child names as -displayfd. Start blocks until that number arrives, then records
 * the process id and sets DISPLAY; on failure it kills and reaps the child. Stop and the
 * destructor signal the process id and reap it with a polling wait, then reset the id and number
 * to -1.
 */
#include "tests/support/XvfbServer.h"

#include "tests/support/ForkTied.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <poll.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

namespace {

// The display number Xvfb writes to fd once it accepts connections; -1.
int ReadDisplayNumber(int fd) {
    char text[16] = {};
    size_t used = 0;
    // Stops at a newline or when 15 bytes are held; each wait gives up after 10 s of silence, and
    // end of file or a read error returns -1.
    while (used < sizeof text - 1) {
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 10000) <= 0) return -1;
        const ssize_t n = read(fd, text + used, sizeof text - 1 - used);
        if (n <= 0) return -1;
        used += static_cast<size_t>(n);
        if (text[used - 1] == '\n') break;
    }
    return std::atoi(text);
}

bool WaitExit(pid_t pid, int milliseconds) {
    // Checks every 10 ms, so a limit of 2000 ms allows 201 checks before giving up.
    for (int waited = 0; waited <= milliseconds; waited += 10) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return true;
        const timespec pause = {0, 10 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    return false;
}

} // namespace

XvfbServer::~XvfbServer() {
    Stop();
}

bool XvfbServer::Start() {
    if (mPid > 0) return true;
    int fds[2];
    if (pipe(fds) != 0) return false;
    const pid_t pid = ForkTied(SIGTERM);
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        close(fds[0]);
        char fd[16];
        std::snprintf(fd, sizeof fd, "%d", fds[1]);
        // The server's messages go to a memory file of its own rather than
        // into the test's output.
        const int sink = memfd_create("xvfb-output", 0);
        if (sink >= 0) {
            dup2(sink, 1);
            dup2(sink, 2);
        }
        execlp("Xvfb", "Xvfb", "-displayfd", fd, "-screen", "0", "1024x768x24", "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent's copy of the write end must close, or a child that dies early would never give
    // end of file.
    close(fds[1]);
    const int number = ReadDisplayNumber(fds[0]);
    close(fds[0]);
    if (number < 0) {
        kill(pid, SIGKILL);
        WaitExit(pid, 2000);
        return false;
    }
    mPid = pid;
    mNumber = number;
    char display[16];
    std::snprintf(display, sizeof display, ":%d", number);
    setenv("DISPLAY", display, 1);
    return true;
}

void XvfbServer::Stop() {
    if (mPid <= 0) return;
    kill(mPid, SIGTERM);
    if (!WaitExit(mPid, 2000)) {
        kill(mPid, SIGKILL);
        WaitExit(mPid, 2000);
    }
    mPid = -1;
    mNumber = -1;
}

} // namespace testsupport
