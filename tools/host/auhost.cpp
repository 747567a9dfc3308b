// auhost: a command-line Audio Unit host (see AUHostCommand.h).
#include "tools/host/AUHostCommand.h"
#include "tools/host/ToolSignals.h"

#include "platform/mac/cocoa/AppKitSanitizerSuppressions.h"

#include <cstdio>
#include <new>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // Before anything else: the component's libraries start threads of
    // their own, which must inherit the blocked signals.
    ToolSignals::Install("auhost");
    try {
        std::vector<std::string> args(argv + 1, argv + argc);
        return AUHostCommand::Run(args, stdout, stderr);
    } catch (const std::bad_alloc&) {
        std::fputs("auhost: out of memory\n", stderr);
        return AUHostCommand::kFailed;
    }
}
