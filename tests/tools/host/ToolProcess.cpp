#include "tests/tools/host/ToolProcess.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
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

ToolResult RunTool(const std::string& program, const std::vector<std::string>& args,
                   const ToolOptions& options) {
    ToolResult result;
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (std::string& arg : argv) pointers.push_back(&arg[0]);
    pointers.push_back(nullptr);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return result;
    int closed[2];
    if (pipe2(closed, O_CLOEXEC) != 0) {
        close(fds[0]);
        close(fds[1]);
        return result;
    }
    close(closed[0]);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        close(closed[1]);
        return result;
    }
    if (pid == 0) {
        dup2(options.stdoutClosed ? closed[1] : fds[1], 1);
        dup2(options.stderrClosed ? closed[1] : fds[1], 2);
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXFSZ, SIGPIPE}) signal(sig, SIG_DFL);
        sigset_t all;
        sigfillset(&all);
        sigprocmask(SIG_UNBLOCK, &all, nullptr);
        if (options.fileSizeLimit >= 0) {
            const rlimit limit = {static_cast<rlim_t>(options.fileSizeLimit),
                                  static_cast<rlim_t>(options.fileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        execv(program.c_str(), pointers.data());
        _exit(127);
    }
    close(fds[1]);
    close(closed[1]);
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    const auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    int status = 0;
    bool open = true;
    for (;;) {
        pollfd p = {fds[0], POLLIN, 0};
        poll(&p, open ? 1 : 0, 10);
        char buffer[4096];
        ssize_t n;
        while (open && (n = read(fds[0], buffer, sizeof buffer)) != 0) {
            if (n < 0) break;
            result.output.append(buffer, static_cast<size_t>(n));
        }
        if (open && n == 0) open = false;
        if (waitpid(pid, &status, WNOHANG) == pid) break;
        if (options.signal != 0 && !result.signalSent && options.ready && options.ready()) {
            kill(pid, options.signal);
            result.signalSent = true;
        }
        if (elapsed() > options.timeoutSeconds && !result.timedOut) {
            kill(pid, SIGKILL);
            result.timedOut = true;
        }
    }
    // What the child wrote before it ended.
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        result.output.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    result.seconds = elapsed();
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.status = 128 + WTERMSIG(status);
    return result;
}

std::string Quote(const std::string& arg) {
    std::string quoted = "'";
    for (char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

int Shell(const std::string& command, std::string* output) {
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output->append(buffer, n);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
        if (poll(&p, 1, 100) == 0) {
            if (done->load()) break;
            continue;
        }
        char buffer[4096];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) got.append(buffer, static_cast<size_t>(n));
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) break;
    }
    close(fd);
    return got;
}

} // namespace tooltest
