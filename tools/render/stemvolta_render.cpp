// stemvolta-render: runs a sound file through the Stemvolta chain offline.
// See RenderUsage for the options.
#include "platform/mac/cocoa/AppKitSanitizerSuppressions.h"
#include "tools/host/OutputFile.h"
#include "tools/host/ToolSignals.h"
#include "tools/render/RenderCommand.h"

#include <cstdio>
#include <new>
#include <string>
#include <vector>

namespace {

int Run(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    RenderCommandLine cmd;
    std::string error;
    if (!ParseRenderCommandLine(args, cmd, error)) {
        std::fprintf(stderr, "stemvolta-render: %s\n%s", error.c_str(), RenderUsage());
        return 2;
    }
    if (cmd.help) {
        std::fputs(RenderUsage(), stdout);
        if (!OutputFile::FlushResults(stdout, &error)) {
            std::fprintf(stderr, "stemvolta-render: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if (!RunRenderCommand(cmd, error)) {
        std::fprintf(stderr, "stemvolta-render: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // A signal ends the tool at once, removing the output's temporary.
    ToolSignals::Install("stemvolta-render");
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fputs("stemvolta-render: out of memory\n", stderr);
        return 1;
    }
}
