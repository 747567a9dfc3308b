/*
 * Runs a program as a child through fork and execve, with standard output and error sent into
 * pipes. A poll loop drains those pipes, asks ready() whether to send the configured signal, and
 * kills the child with SIGKILL past the time limit. Once the child exits, its status becomes the
 * exit code, or 128 plus the signal number. ListFolder, FileSize and ReadFile are small file
 * helpers. ReadFifo reads a FIFO without blocking until its writers close it or a done flag is
 * set.
 */
#include "tests/tools/host/ToolProcess.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tooltest {

namespace {

// This process's environment with changes applied ("NAME=VALUE" sets,
// "NAME" removes).
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& changes) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) environment.push_back(*entry);
    for (const std::string& change : changes) {
        // The prefix is the name plus "=". For example, both "LANG" and "LANG=C.UTF-8" first erase
        // every "LANG=..." entry, and only the second then appends itself. With duplicate changes,
        // the later one wins.
        const std::string prefix = change.substr(0, change.find('=')) + "=";
        environment.erase(std::remove_if(environment.begin(), environment.end(),
                                         [&](const std::string& entry) {
                                             return entry.compare(0, prefix.size(), prefix) == 0;
                                         }),
                          environment.end());
        if (change.find('=') != std::string::npos) environment.push_back(change);
    }
    return environment;
}

// The pointers point into the strings' own buffers, so they stay valid only while *strings lives
// unchanged. The trailing null ends the list as execve requires.
std::vector<char*> Pointers(std::vector<std::string>* strings) {
    std::vector<char*> pointers;
    for (std::string& s : *strings) pointers.push_back(&s[0]);
    pointers.push_back(nullptr);
    return pointers;
}

// A pipe from the child, read without blocking into *text.
struct Stream {
    int fd;
    std::string* text;
    bool open;

    // Reads what is there; open turns false at the end of the stream.
    void Drain() {
        char buffer[4096];
        while (open) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n > 0) {
                text->append(buffer, static_cast<size_t>(n));
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                open = false;
            } else if (errno == EAGAIN) {
                return;
            }
        }
    }
};

} // namespace

ToolResult RunTool(const std::string& program, const std::vector<std::string>& args,
                   const ToolOptions& options) {
    ToolResult result;
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> environment = ChildEnvironment(options.environment);
    // Made before the fork: the child only calls what is safe after one.
    const std::vector<char*> argvPointers = Pointers(&argv);
    const std::vector<char*> environmentPointers = Pointers(&environment);
    // [0] standard output, [1] standard error, [2] a pipe with no reader.
    int fds[3][2];
    int made = 0;
    while (made < 3 && pipe2(fds[made], O_CLOEXEC) == 0) ++made;
    const auto closeAll = [&] {
        for (int i = 0; i < made; ++i)
            for (int end : {0, 1})
                if (fds[i][end] >= 0) close(fds[i][end]);
    };
    // With fewer than three pipes, no child is started and status stays -1.
    if (made < 3) {
        closeAll();
        return result;
    }
    // With its read end closed, any write to the third pipe fails with EPIPE (or SIGPIPE at its
    // default action); it backs stdoutClosed and stderrClosed.
    close(fds[2][0]);
    fds[2][0] = -1;
    // Without separateErrors, standard error shares the output pipe, so the two streams interleave
    // in result.output.
    if (!options.separateErrors) {
        close(fds[1][0]);
        close(fds[1][1]);
        fds[1][0] = fds[1][1] = -1;
    }
    const int outWrite = fds[0][1];
    const int errWrite = options.separateErrors ? fds[1][1] : fds[0][1];
    const int closedWrite = fds[2][1];
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        closeAll();
        return result;
    }
    if (pid == 0) {
        dup2(options.stdoutClosed ? closedWrite : outWrite, 1);
        dup2(options.stderrClosed ? closedWrite : errWrite, 2);
        // Ignored and blocked signals survive execve, so the child resets them to their defaults
        // before it runs the program.
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXFSZ, SIGPIPE}) signal(sig, SIG_DFL);
        sigset_t all;
        sigfillset(&all);
        sigprocmask(SIG_UNBLOCK, &all, nullptr);
        if (options.fileSizeLimit >= 0) {
            // The soft and hard limits are both set, so the program cannot raise its own limit.
            const rlimit limit = {static_cast<rlim_t>(options.fileSizeLimit),
                                  static_cast<rlim_t>(options.fileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        execve(program.c_str(), argvPointers.data(), environmentPointers.data());
        // Status 127 reports that execve itself failed.
        _exit(127);
    }
    // The parent closes its write ends so that end of stream arrives once the child closes its
    // own; non-blocking read ends let Drain return on EAGAIN.
    for (int i = 0; i < 3; ++i) {
        if (fds[i][1] >= 0) close(fds[i][1]);
        if (fds[i][0] >= 0) fcntl(fds[i][0], F_SETFL, O_NONBLOCK);
    }
    Stream streams[2] = {{fds[0][0], &result.output, true},
                         {fds[1][0], &result.errors, fds[1][0] >= 0}};
    const auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    int status = 0;
    for (;;) {
        pollfd p[2];
        nfds_t polled = 0;
        for (const Stream& s : streams)
            if (s.open) p[polled++] = {s.fd, POLLIN, 0};
        // Waits at most 10 ms, so ready() and the time limit are checked about that often even
        // when the child writes nothing.
        poll(p, polled, 10);
        for (Stream& s : streams) s.Drain();
        if (waitpid(pid, &status, WNOHANG) == pid) break;
        // ready() is called only when a signal is set, and the signal is sent at most once.
        if (options.signal != 0 && !result.signalSent && options.ready && options.ready()) {
            kill(pid, options.signal);
            result.signalSent = true;
        }
        // After SIGKILL the loop goes on until waitpid collects the child.
        if (elapsed() > options.timeoutSeconds && !result.timedOut) {
            kill(pid, SIGKILL);
            result.timedOut = true;
        }
    }
    // What the child wrote before it ended.
    for (Stream& s : streams) {
        s.Drain();
        if (s.fd >= 0) close(s.fd);
    }
    result.seconds = elapsed();
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    // For example, a child ended by SIGTERM (15) reports 143.
    if (WIFSIGNALED(status)) result.status = 128 + WTERMSIG(status);
    return result;
}

std::vector<std::string> ListFolder(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
    }
    // Sorting makes the result comparable with fixed lists; a folder that cannot be opened gives
    // an empty list.
    std::sort(names.begin(), names.end());
    return names;
}

long long FileSize(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string ReadFifo(const std::string& path, const std::atomic<bool>* done) {
    std::string got;
    // Not blocking: the open does not wait for a writer, and a FIFO no
    // writer has opened yet reports no hang-up.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return got;
    for (;;) {
        pollfd p = {fd, POLLIN, 0};
        // done is checked only after 100 ms with nothing to read, so data already queued is read
        // before the loop stops.
        if (poll(&p, 1, 100) == 0) {
            if (done->load()) break;
            continue;
        }
        char buffer[4096];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) got.append(buffer, static_cast<size_t>(n));
        // Zero arrives only after a writer has opened the FIFO and the last one has closed it.
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) break;
    }
    close(fd);
    return got;
}

} // namespace tooltest
