/*
 * Forks a child that receives a signal when the calling thread ends, exiting if orphaned already.
 */
#include "tests/support/ForkTied.h"

#include <sys/prctl.h>
#include <unistd.h>

namespace testsupport {

pid_t ForkTied(int signal) {
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, signal);
        if (getppid() != parent) _exit(127);
    }
    return pid;
}

} // namespace testsupport
