#include "tests/support/GNUstepSandbox.h"

#include "tests/support/ForkTied.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace testsupport {

namespace {

// The supervisor's process id, in the program proper's environment.
constexpr const char* kSupervisor = "STEMVOLTA_GNUSTEP_SUPERVISOR";

// Constant-initialised: set by Split, which may run before the dynamic
// initialisers of this file.
bool gActive = false;
char gFolder[PATH_MAX] = "";
volatile sig_atomic_t gProgram = 0; // the supervised program's pid

void Forward(int signal) {
    if (gProgram > 0) kill(gProgram, signal);
}

// The processes whose parent is parent (with those that have ended but
// are not yet reaped when ended) and, unless name is null, whose name is
// name.
std::vector<pid_t> ChildrenOf(pid_t parent, const char* name, bool ended) {
    std::vector<pid_t> found;
    DIR* proc = opendir("/proc");
    if (!proc) return found;
    while (const dirent* entry = readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0') continue;
        char path[64];
        std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
        FILE* f = std::fopen(path, "r");
        if (!f) continue;
        char line[512] = "";
        const bool read = std::fgets(line, sizeof line, f) != nullptr;
        std::fclose(f);
        // "pid (name) state ppid ...": the name may hold anything, even ')'.
        const char* open = read ? std::strchr(line, '(') : nullptr;
        const char* close = read ? std::strrchr(line, ')') : nullptr;
        char state = 0;
        long ppid = 0;
        if (!open || !close || close < open ||
            std::sscanf(close + 1, " %c %ld", &state, &ppid) != 2 || ppid != parent ||
            (state == 'Z' && !ended))
            continue;
        if (!name || std::string(open + 1, close) == name) found.push_back(static_cast<pid_t>(pid));
    }
    closedir(proc);
    return found;
}

// The processes this one adopted, ended ones not yet reaped among them
// (one that ends while this one looks is reaped on the next look, not left
// to the system).
std::vector<pid_t> Adopted() {
    return ChildrenOf(getpid(), nullptr, true);
}

void ReapEnded() {
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
}

// Waits up to milliseconds for every adopted process to end; true if they did.
bool WaitAdoptedGone(int milliseconds) {
    for (int waited = 0;; waited += 10) {
        ReapEnded();
        if (Adopted().empty()) return true;
        if (waited >= milliseconds) return false;
        const timespec pause = {0, 10 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
}

// Ends the adopted servers: SIGTERM, then SIGKILL after 2 s.
void EndAdopted() {
    ReapEnded();
    for (const pid_t pid : Adopted()) kill(pid, SIGTERM);
    if (WaitAdoptedGone(2000)) return;
    for (const pid_t pid : Adopted()) kill(pid, SIGKILL);
    WaitAdoptedGone(2000);
}

// Ends the supervisor as status says the program ended.
[[noreturn]] void EndAs(int status) {
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        struct sigaction fallback = {};
        fallback.sa_handler = SIG_DFL;
        sigaction(signal, &fallback, nullptr);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, signal);
        sigprocmask(SIG_UNBLOCK, &only, nullptr);
        raise(signal);
        _exit(128 + signal);
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
}

// [main thread, before main] Starts the program again under this process
// as its supervisor; returns only when that cannot be done (the program
// then runs here, as it would have).
void Supervise(char** argv) {
    TempFolder folder("gnustep");
    if (!folder.Ok() || folder.Path().size() >= sizeof gFolder) return;
    if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) return;
    // An exec that fails says why through the pipe; one that works closes it.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return;
    // The program's environment, put back should the split fail (the
    // supervisor never returns otherwise).
    const ScopedEnv tmp("TMP", folder.Path()), temp("TEMP", folder.Path()),
        supervisor(kSupervisor, std::to_string(getpid()));
    // Ends with the supervisor.
    const pid_t program = ForkTied(SIGKILL);
    if (program == 0) {
        close(report[0]);
        execv("/proc/self/exe", argv);
        const int error = errno;
        (void)!write(report[1], &error, sizeof error);
        _exit(127);
    }
    close(report[1]);
    int error = 0;
    ssize_t got = -1;
    while (program > 0) {
        got = read(report[0], &error, sizeof error);
        if (got >= 0 || errno != EINTR) break;
    }
    close(report[0]);
    if (program < 0 || got != 0) {
        if (program > 0) waitpid(program, nullptr, 0);
        prctl(PR_SET_CHILD_SUBREAPER, 0);
        return;
    }
    gProgram = program;
    struct sigaction forward = {};
    forward.sa_handler = Forward;
    sigemptyset(&forward.sa_mask);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT})
        sigaction(signal, &forward, nullptr);
    int status = 0;
    while (waitpid(program, &status, 0) < 0 && errno == EINTR) {
    }
    EndAdopted();
    folder.Remove();
    EndAs(status);
}

// Runs before main (glibc hands init functions the program's arguments).
__attribute__((constructor)) void Split(int, char** argv, char**) {
    const char* supervisor = std::getenv(kSupervisor);
    if (supervisor && std::atol(supervisor) == static_cast<long>(getppid())) {
        const char* folder = std::getenv("TMP");
        if (folder && std::strlen(folder) < sizeof gFolder) {
            std::strcpy(gFolder, folder);
            gActive = true;
        }
        return;
    }
    Supervise(argv);
}

} // namespace

bool GNUstepSandbox::Active() {
    return gActive;
}

const char* GNUstepSandbox::Folder() {
    return gFolder;
}

std::vector<int> GNUstepSandbox::Servers(const char* name) {
    std::vector<int> servers;
    if (gActive)
        for (const pid_t pid : ChildrenOf(getppid(), name, false)) servers.push_back(pid);
    return servers;
}

} // namespace testsupport
