#pragma once
// A child process that ends with the thread that made it, so that a test
// program killed half-way leaves no server or helper of its own behind.
#include <sys/types.h>

namespace testsupport {

// fork(), the child set to receive signal when this process's calling thread
// ends (PR_SET_PDEATHSIG). A child whose parent ended before the request took
// effect, so that no signal will come, exits at once with 127. Returns as
// fork() does: the child's pid in the parent, 0 in the child, -1 when no
// child could be made.
pid_t ForkTied(int signal);

} // namespace testsupport
