#pragma once
// Ending a command-line tool on SIGINT, SIGTERM, SIGHUP or SIGQUIT, or on a
// time limit, without leaving temporary files behind. SIGXFSZ and SIGPIPE
// are ignored: a write past the file-size limit or into a closed pipe then
// fails, and the tool reports it and cleans up on its normal path.
//
// Install, first thing in main before any thread exists, blocks those
// signals in every thread the process will have and hands them to a thread
// of its own (sigwait): no signal handler a loaded library installs later
// can take them. While a Polling object lives, a signal only sets a flag
// that the tool checks between units of work and ends on with ExitStatus;
// otherwise, and on a second signal, the signal thread removes every
// registered path and ends the process at once with status 128 + the
// signal's number. A signal the process started with ignored (SIGINT and
// SIGHUP of a background job or under nohup) stays ignored.
//
// A child made by fork (ours or a library's) starts with the mask the
// process had before Install, not the blocked one, and SIGXFSZ and SIGPIPE
// at the actions they had. posix_spawn, popen and
// system do not give it that: they are not used for children.
#include <string>
#include <sys/types.h>

class ToolSignals {
public:
    // [main thread] once, before any other thread is started. prefix goes
    // before the messages written on standard error ("auhost"). False when
    // the signal thread cannot be started (the signals keep their default
    // actions then).
    static bool Install(const char* prefix);

    // [any thread] The first signal received while polling, 0 when none.
    static int Received();
    // 128 + Received(): the status a tool stopped by a signal exits with.
    static int ExitStatus();

    // [main thread] Signals only set the flag while one of these lives.
    class Polling {
    public:
        Polling();
        ~Polling();
        Polling(const Polling&) = delete;
        Polling& operator=(const Polling&) = delete;
    };

    // [main thread] Paths removed when the process is ended at once, in the
    // reverse order of registration: a folder registered before the files
    // made in it is removed after them. Register returns a handle for
    // Unregister.
    static int Register(const std::string& path);
    static void Unregister(int handle);

    // [main thread] Ends the process with status 1 and message (on standard
    // error, after the prefix) once seconds have passed from now, removing
    // the registered paths; 0 seconds: no limit.
    static void SetTimeLimit(double seconds, const std::string& message);

    // [child, between fork and exec] Has the kernel send signal to this
    // process when the thread that forked it ends (with the process, as a
    // tool forks from its main thread); parent is the parent's pid, taken
    // before fork. Ends the child (_exit(127)) when the parent is gone
    // already. Async-signal-safe.
    static void EndWithParent(pid_t parent, int signal);
};
