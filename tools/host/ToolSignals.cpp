#include "tools/host/ToolSignals.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>
#include <mutex>
#include <pthread.h>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Written once by Install before the signal thread starts, read-only after.
sigset_t gSignals;
sigset_t gMaskBefore; // the calling thread's mask before Install blocked gSignals
// The actions SIGXFSZ and SIGPIPE had before Install ignored them.
struct sigaction gFileSizeBefore, gPipeBefore;
std::string gPrefix;

std::atomic<int> gReceived{0};
std::atomic<int> gPolling{0};
// CLOCK_MONOTONIC nanoseconds of the time limit; 0: none.
std::atomic<long long> gDeadline{0};

std::mutex gMutex; // guards the three below
std::vector<std::pair<int, std::string>> gPaths;
int gNextHandle = 1;
std::string gLimitMessage;

long long Now() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// [signal thread] The main thread may be anywhere: only the paths' lock is
// taken (held briefly by Register and Unregister), nothing is freed.
[[noreturn]] void RemoveAndExit(int status, const std::string& message) {
    std::lock_guard<std::mutex> lock(gMutex);
    const std::string line = gPrefix + ": " + message + "\n";
    if (write(STDERR_FILENO, line.data(), line.size()) < 0) {
        // Nothing more to do about standard error.
    }
    for (auto it = gPaths.rbegin(); it != gPaths.rend(); ++it)
        if (unlink(it->second.c_str()) != 0) rmdir(it->second.c_str());
    _exit(status);
}

// [signal thread]
void Watch() {
    for (;;) {
        const timespec wait = {0, 50 * 1000 * 1000};
        const int signal = sigtimedwait(&gSignals, nullptr, &wait);
        if (signal > 0) {
            int none = 0;
            if (gPolling.load() > 0 && gReceived.compare_exchange_strong(none, signal)) continue;
            RemoveAndExit(128 + signal, std::string("stopped (") + strsignal(signal) + ")");
        }
        const long long deadline = gDeadline.load();
        if (deadline != 0 && Now() >= deadline) {
            std::string message;
            {
                std::lock_guard<std::mutex> lock(gMutex);
                message = gLimitMessage;
            }
            RemoveAndExit(1, message);
        }
    }
}

// [child of any fork] The blocked signals are the signal thread's to take,
// and a child has no such thread: it starts with the mask the process had
// (sigprocmask is async-signal-safe), so SIGTERM ends what GNUstep or the
// tool starts. The ignored ones get their actions back too, as an ignored
// signal stays ignored across exec.
void RestoreMaskInChild() {
    sigaction(SIGXFSZ, &gFileSizeBefore, nullptr);
    sigaction(SIGPIPE, &gPipeBefore, nullptr);
    sigprocmask(SIG_SETMASK, &gMaskBefore, nullptr);
}

} // namespace

bool ToolSignals::Install(const char* prefix) {
    gPrefix = prefix;
    // A write past the file-size limit (ulimit -f) or into a closed pipe
    // fails with an error (EFBIG, EPIPE) instead of ending the process where
    // it stands: the tool reports it and removes its temporaries as for a
    // full disk.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &gFileSizeBefore);
    sigaction(SIGPIPE, &ignore, &gPipeBefore);
    sigemptyset(&gSignals);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        struct sigaction old;
        if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        sigaddset(&gSignals, signal);
    }
    if (pthread_sigmask(SIG_BLOCK, &gSignals, &gMaskBefore) != 0) return false;
    // Registered after gMaskBefore is set; once only, as Install is called.
    if (pthread_atfork(nullptr, nullptr, RestoreMaskInChild) != 0) {
        pthread_sigmask(SIG_SETMASK, &gMaskBefore, nullptr);
        return false;
    }
    try {
        std::thread(Watch).detach();
    } catch (...) {
        pthread_sigmask(SIG_UNBLOCK, &gSignals, nullptr);
        return false;
    }
    return true;
}

int ToolSignals::Received() {
    return gReceived.load();
}

int ToolSignals::ExitStatus() {
    return 128 + gReceived.load();
}

ToolSignals::Polling::Polling() {
    ++gPolling;
}

ToolSignals::Polling::~Polling() {
    --gPolling;
}

int ToolSignals::Register(const std::string& path) {
    std::lock_guard<std::mutex> lock(gMutex);
    gPaths.emplace_back(gNextHandle, path);
    return gNextHandle++;
}

void ToolSignals::Unregister(int handle) {
    std::lock_guard<std::mutex> lock(gMutex);
    for (auto it = gPaths.begin(); it != gPaths.end(); ++it)
        if (it->first == handle) {
            gPaths.erase(it);
            return;
        }
}

void ToolSignals::SetTimeLimit(double seconds, const std::string& message) {
    {
        std::lock_guard<std::mutex> lock(gMutex);
        gLimitMessage = message;
    }
    gDeadline = seconds > 0 ? Now() + static_cast<long long>(seconds * 1e9) : 0;
}

void ToolSignals::EndWithParent(pid_t parent, int signal) {
    prctl(PR_SET_PDEATHSIG, signal);
    // Ended before the request took effect: no signal will come.
    if (getppid() != parent) _exit(127);
}
