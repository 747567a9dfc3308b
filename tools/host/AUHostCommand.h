#pragma once
// The auhost command line: loads a component bundle through its exported
// entry and drives the component as a digital audio workstation does.
//
//   auhost BUNDLE info
//   auhost BUNDLE render IN OUT [--set NAME=VALUE ...] [--preset FILE] [--block N]
//   auhost BUNDLE save-preset FILE [--set NAME=VALUE ...] [--preset FILE]
//   auhost BUNDLE editor --screenshot PNG [--click X,Y ...] [--drag X,Y,DX,DY ...]
//                        [--set NAME=VALUE ...] [--preset FILE]
//
// [main thread]
#include "tools/host/AUHostEditor.h"

#include <cstdio>
#include <string>
#include <vector>

class AUHostCommand {
public:
    // Exit statuses.
    enum { kOk = 0, kFailed = 1, kUsage = 2 };

    // args: the arguments after the program's name. Reports go to out,
    // messages to err. Returns the exit status: kFailed with a message also
    // when memory runs out; 128 + the signal's number when a signal stopped
    // a render (see ToolSignals). No output file is left unless the command
    // succeeded; an existing file is replaced only by a complete one. An
    // output that is a FIFO or a device is written in place (see
    // OutputFile), a WAV or AIFF render only where it can seek: to a FIFO or
    // a terminal it is refused with a message, a FLAC is not. info fails
    // when its report cannot be written to out.
    static int Run(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

private:
    // Run without the exception guard.
    static int RunCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);
    struct Options {
        std::vector<std::pair<std::string, std::string>> settings; // --set NAME=VALUE
        std::string preset;                                        // --preset FILE
        int block = 512;                                           // --block N
        std::string screenshot;                                    // --screenshot PNG
        std::vector<AUHostEditor::Gesture> gestures;               // --click, --drag
    };
    // Parses the options of command from args[first] on; false, with
    // *error set, for an option the command does not take or a malformed
    // one.
    static bool ParseOptions(const std::vector<std::string>& args, size_t first,
                             const std::string& command, Options* options, std::string* error);
};
