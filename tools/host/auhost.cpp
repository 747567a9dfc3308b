// auhost: a command-line Audio Unit host (see AUHostCommand.h).
#include "tools/host/AUHostCommand.h"

#include "platform/mac/AppKitSanitizerSuppressions.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return AUHostCommand::Run(args, stdout, stderr);
}
