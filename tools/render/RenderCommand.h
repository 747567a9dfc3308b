#pragma once
// The command line of stemvolta-render: parsing and the run itself (read the
// sound file, render it through the chain, write it in the format of the
// output's extension, as auhost does).
//
// [tool thread] offline only.
#include "tools/render/StemvoltaRenderer.h"

#include <string>
#include <vector>

struct RenderCommandLine {
    RenderSettings settings;
    std::string input;
    std::string output;
    // Folder of the true stems ("vocals.wav" .. "other.wav"); empty: the
    // networks predict the masks.
    std::string oracleDir;
    bool help = false;
};

// The usage text, ending in a newline.
const char* RenderUsage();

// args: the arguments after the program name. False with a message in error
// on an unknown option, a missing or malformed value, a value out of range or
// a wrong number of file names.
bool ParseRenderCommandLine(const std::vector<std::string>& args, RenderCommandLine& out,
                            std::string& error);

// Reads cmd.input, renders it and writes cmd.output, whole or not at all (an
// existing file is replaced only by a complete one). Without --models the
// models come from the first of DefaultModelFolders that holds them. False
// with a message in error when a file cannot be read or written (an output
// extension with no sound format included), no models are found or the
// render fails.
bool RunRenderCommand(const RenderCommandLine& cmd, std::string& error);

// Where the models are looked for without --models, whatever the current
// folder: the source tree's plugin/resources, then the built bundle's
// Resources/, both as fixed when the tool was built.
std::vector<std::string> DefaultModelFolders();
