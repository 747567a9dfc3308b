#pragma once
// Runs a command-line tool under test as a child process with the
// conditions the tests need: a file-size limit standing in for a full disk,
// a signal sent once the run reaches a point, and a time limit after which
// it is killed; never through a shell. Also the files and folders the tests
// make.
#include "tests/support/TempFolder.h"
#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace tooltest {

struct ToolOptions {
    // RLIMIT_FSIZE in bytes, as `ulimit -f` sets it in a shell: SIGXFSZ
    // keeps its default action (ending the process) in the child, so a
    // tool must ignore it to see writes past the limit fail as on a full
    // disk; negative: no limit.
    long long fileSizeLimit = -1;
    // Standard output, or standard error, is a pipe whose reader has gone
    // (SIGPIPE at its default action): what the tool writes there fails.
    bool stdoutClosed = false;
    bool stderrClosed = false;
    // Sent once ready() returns true (asked every 10 ms); 0: none.
    int signal = 0;
    std::function<bool()> ready;
    // Killed (SIGKILL) after this many seconds.
    double timeoutSeconds = 120.0;
    // Changes to the child's environment, in order: "NAME=VALUE" sets NAME,
    // "NAME" removes it.
    std::vector<std::string> environment;
    // Standard error goes to ToolResult::errors instead of joining the
    // output.
    bool separateErrors = false;
};

struct ToolResult {
    int status = -1;       // exit status; 128 + the signal's number when one ended it
    bool timedOut = false; // killed at the time limit
    bool signalSent = false;
    double seconds = 0.0; // how long it ran
    std::string output;   // standard output, and error unless kept apart
    std::string errors;   // standard error when options.separateErrors
};

// Runs program with args; signals start at their default actions in the
// child, unblocked.
ToolResult RunTool(const std::string& program, const std::vector<std::string>& args,
                   const ToolOptions& options = ToolOptions());

// The names in folder, without "." and "..", sorted.
std::vector<std::string> ListFolder(const std::string& folder);

// Size in bytes of path; -1 when it does not exist.
long long FileSize(const std::string& path);

// The whole file; "" when it cannot be read.
std::string ReadFile(const std::string& path);

using testsupport::TempFolder;

// What writers put into the FIFO at path until the last of them closes it,
// or, when none opened it, until *done is true: a test that waits for a
// stream that never comes (the FIFO replaced) ends. Run on a thread of its
// own while the writer runs.
std::string ReadFifo(const std::string& path, const std::atomic<bool>* done);

} // namespace tooltest
