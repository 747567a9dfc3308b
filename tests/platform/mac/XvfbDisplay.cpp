#include "tests/platform/mac/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

pid_t gPid = -1;
int gNumber = -1;
bool gTried = false;

// Reads the display number Xvfb writes to fd once it accepts connections.
int ReadDisplayNumber(int fd)
{
    char text[16] = {};
    size_t used = 0;
    for (;;) {
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 10000) <= 0)
            return -1;
        const ssize_t n = read(fd, text + used, sizeof text - 1 - used);
        if (n <= 0)
            return -1;
        used += static_cast<size_t>(n);
        if (used >= sizeof text - 1 || text[used - 1] == '\n')
            break;
    }
    return std::atoi(text);
}

bool WaitExit(pid_t pid, int milliseconds)
{
    for (int waited = 0; waited <= milliseconds; waited += 10) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return true;
        const timespec pause = {0, 10 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    return false;
}

// Ends the server after the last test, so that no process outlives the
// program.
class StopAtEnd : public ::testing::Environment {
public:
    void TearDown() override { XvfbDisplay::Stop(); }
};

const auto* gStopAtEnd = ::testing::AddGlobalTestEnvironment(new StopAtEnd);

} // namespace

bool XvfbDisplay::Ensure()
{
    if (gTried)
        return gPid > 0;
    gTried = true;
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        // The server ends with the test program even when that is killed.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() == 1)
            _exit(127);
        close(fds[0]);
        char fd[16];
        std::snprintf(fd, sizeof fd, "%d", fds[1]);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        execlp("Xvfb", "Xvfb", "-displayfd", fd, "-screen", "0", "1024x768x24", "-nolisten",
               "tcp", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    const int number = ReadDisplayNumber(fds[0]);
    close(fds[0]);
    if (number < 0) {
        kill(pid, SIGKILL);
        WaitExit(pid, 2000);
        return false;
    }
    gPid = pid;
    gNumber = number;
    char display[16];
    std::snprintf(display, sizeof display, ":%d", number);
    setenv("DISPLAY", display, 1);
    return true;
}

int XvfbDisplay::Number()
{
    return gNumber;
}

void XvfbDisplay::Stop()
{
    if (gPid <= 0)
        return;
    kill(gPid, SIGTERM);
    if (!WaitExit(gPid, 2000)) {
        kill(gPid, SIGKILL);
        WaitExit(gPid, 2000);
    }
    gPid = -1;
    gNumber = -1;
}
