/*
 * Implements the auhost command line, with args[0] the bundle folder and args[1] the command. Run
 * wraps RunCommand so that out-of-memory and other exceptions become a message and kFailed.
 * RunCommand parses the options that follow the command's fixed arguments, opens the input and
 * checks the output, and only then loads the bundle and opens the unit. info prints the
 * component's identity, channel configurations, latency, parameters and factory presets.
 * save-preset applies the preset and settings and saves the state; editor replays gestures into a
 * screenshot; render streams the input through the unit into a temporary that is committed only on
 * success.
 */
#include "tools/host/AUHostCommand.h"

#include "toolkit/AudioFile.h"
#include "tools/host/AUHostBundle.h"
#include "tools/host/AUHostReplay.h"
#include "tools/host/AUHostUnit.h"
#include "tools/host/CFText.h"
#include "tools/host/OutputFile.h"
#include "tools/host/SoundFileReader.h"
#include "tools/host/SoundFileWriter.h"
#include "tools/host/ToolSignals.h"
#include "tools/host/XvfbServer.h"

#include <CoreFoundation/CFArray.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
#include <unistd.h>

namespace {

const char kUsageText[] =
    "usage: auhost BUNDLE info\n"
    "       auhost BUNDLE render IN OUT [--set NAME=VALUE ...] [--preset FILE] [--block N]\n"
    "       auhost BUNDLE save-preset FILE [--set NAME=VALUE ...] [--preset FILE]\n"
    "       auhost BUNDLE editor --screenshot PNG [--click X,Y ...] [--drag X,Y,DX,DY ...]\n"
    "                            [--set NAME=VALUE ...] [--preset FILE]\n";

// Files longer than this (in seconds) show a progress bar on a terminal.
constexpr double kProgressSeconds = 10.0;

int Fail(std::FILE* err, const std::string& message) {
    std::fprintf(err, "auhost: %s\n", message.c_str());
    return AUHostCommand::kFailed;
}

int Usage(std::FILE* err, const std::string& message) {
    if (!message.empty()) std::fprintf(err, "auhost: %s\n", message.c_str());
    std::fputs(kUsageText, err);
    return AUHostCommand::kUsage;
}

// Bits 16 to 31, 8 to 15 and 0 to 7 as three dot-separated numbers: 0x00010203 gives "1.2.3".
std::string VersionText(SInt32 version) {
    return std::to_string((version >> 16) & 0xffff) + "." + std::to_string((version >> 8) & 0xff) +
           "." + std::to_string(version & 0xff);
}

// %g keeps at most six significant digits and drops trailing zeros: 44100 gives "44100", 0.5 gives
// "0.5".
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

void PrintInfo(AUHostBundle& bundle, AUHostUnit& unit, std::FILE* out) {
    AudioUnit au = unit.Get();
    ComponentDescription description = {};
    GetComponentInfo(reinterpret_cast<Component>(au), &description, nullptr, nullptr, nullptr);
    std::fprintf(out, "%s\n", bundle.GetName().c_str());
    std::fprintf(out, "  type %s, subtype %s, manufacturer %s, version %s\n",
                 cftext::FourCC(description.componentType).c_str(),
                 cftext::FourCC(description.componentSubType).c_str(),
                 cftext::FourCC(description.componentManufacturer).c_str(),
                 VersionText(GetComponentVersion(au)).c_str());

    UInt32 size = 0;
    Boolean writable = false;
    std::string channels;
    // The property's size gives the number of channel configurations; a unit that does not answer,
    // or answers with none, leaves channels empty and prints "not given".
    if (AudioUnitGetPropertyInfo(au, kAudioUnitProperty_SupportedNumChannels,
                                 kAudioUnitScope_Global, 0, &size, &writable) == noErr) {
        std::vector<AUChannelInfo> configs(size / sizeof(AUChannelInfo));
        if (!configs.empty() &&
            AudioUnitGetProperty(au, kAudioUnitProperty_SupportedNumChannels,
                                 kAudioUnitScope_Global, 0, configs.data(), &size) == noErr)
            for (const AUChannelInfo& c : configs)
                channels += (channels.empty() ? "" : ", ") + std::to_string(c.inChannels) + " in " +
                            std::to_string(c.outChannels) + " out";
    }
    std::fprintf(out, "  channels: %s\n", channels.empty() ? "not given" : channels.c_str());

    Float64 rate = 0.0, latency = 0.0;
    size = sizeof rate;
    const bool hasRate = AudioUnitGetProperty(au, kAudioUnitProperty_SampleRate,
                                              kAudioUnitScope_Output, 0, &rate, &size) == noErr;
    size = sizeof latency;
    // Latency is in seconds; the sample count is printed only when the output rate is known too:
    // 0.01 s at 44100 Hz prints 441 samples.
    if (AudioUnitGetProperty(au, kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0, &latency,
                             &size) == noErr &&
        hasRate)
        std::fprintf(out, "  latency: %lld samples at %s Hz (%.6f s)\n",
                     static_cast<long long>(std::llround(latency * rate)), Number(rate).c_str(),
                     latency);
    else
        std::fprintf(out, "  latency: not given\n");

    std::vector<AUHostUnit::Parameter> parameters;
    std::string error;
    if (unit.ReadParameters(&parameters, &error)) {
        std::fprintf(out, "  parameters:\n");
        for (const AUHostUnit::Parameter& p : parameters)
            std::fprintf(out, "    %u %s [%s] %s .. %s, default %s: %s\n", p.id,
                         p.name.empty() ? "(unnamed)" : p.name.c_str(), p.unit.c_str(),
                         Number(p.minValue).c_str(), Number(p.maxValue).c_str(),
                         Number(p.defaultValue).c_str(), unit.DisplayValue(p).c_str());
    } else {
        std::fprintf(out, "  parameters: %s\n", error.c_str());
    }

    CFArrayRef presets = nullptr;
    size = sizeof presets;
    // A null array, like a failed query, prints "none"; a returned array is released after the
    // listing.
    if (AudioUnitGetProperty(au, kAudioUnitProperty_FactoryPresets, kAudioUnitScope_Global, 0,
                             &presets, &size) == noErr &&
        presets) {
        std::fprintf(out, "  presets:\n");
        for (CFIndex i = 0; i < CFArrayGetCount(presets); ++i) {
            const auto* preset = static_cast<const AUPreset*>(CFArrayGetValueAtIndex(presets, i));
            if (preset)
                std::fprintf(out, "    %d \"%s\"\n", static_cast<int>(preset->presetNumber),
                             cftext::Utf8(preset->presetName).c_str());
        }
        CFRelease(presets);
    } else {
        std::fprintf(out, "  presets: none\n");
    }
}

// The preset, then the settings, in that order, as a host restores a
// session and then applies the user's changes.
bool ApplySettings(AUHostUnit& unit, const std::string& preset,
                   const std::vector<std::pair<std::string, std::string>>& settings, std::FILE* err,
                   std::string* error) {
    if (!preset.empty() && !unit.LoadState(preset, error)) return false;
    for (const auto& setting : settings) {
        std::string note;
        // The first setting that fails stops the rest with its error; a note does not stop
        // anything, it only goes to err.
        if (!unit.SetParameter(setting.first, setting.second, error, &note)) return false;
        if (!note.empty()) std::fprintf(err, "auhost: %s\n", note.c_str());
    }
    return true;
}

} // namespace

// Comma-separated integers, exactly count of them.
bool ParseInts(const std::string& text, size_t count, std::vector<int>* out) {
    // Example: "1,2" with count 2 gives {1, 2}; "1" with count 2 breaks after one number and fails
    // the size test; "1,,2" fails on the empty part; values beyond ±100000 fail too.
    out->clear();
    size_t start = 0;
    while (out->size() < count) {
        const size_t comma = text.find(',', start);
        const std::string part =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        errno = 0;
        char* end = nullptr;
        const long value = std::strtol(part.c_str(), &end, 10);
        if (part.empty() || *end != '\0' || errno != 0 || value < -100000 || value > 100000)
            return false;
        out->push_back(static_cast<int>(value));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out->size() == count && text.find(',', start) == std::string::npos;
}

bool AUHostCommand::ParseOptions(const std::vector<std::string>& args, size_t first,
                                 const std::string& command, Options* options, std::string* error) {
    // --block is taken only by render, and --click, --drag and --screenshot only by editor; for
    // any other command they fall through to the unknown-argument error.
    const bool allowBlock = command == "render";
    const bool editor = command == "editor";
    for (size_t i = first; i < args.size(); ++i) {
        const std::string& option = args[i];
        // An option in last position has no value, so every branch below skips it and it ends in
        // the final error as needing a value.
        const bool hasValue = i + 1 < args.size();
        std::vector<int> numbers;
        if ((option == "--click" || option == "--drag") && hasValue && editor) {
            // Incrementing i consumes the value, so the loop resumes at the option after it.
            const std::string& text = args[++i];
            const bool click = option == "--click";
            if (!ParseInts(text, click ? 2 : 4, &numbers)) {
                *error =
                    option + (click ? " takes X,Y" : " takes X,Y,DX,DY") + ", not \"" + text + "\"";
                return false;
            }
            AUHostEditor::Gesture gesture;
            gesture.x = numbers[0];
            gesture.y = numbers[1];
            // A click sets only x and y; a drag also takes the offsets from the third and fourth
            // numbers.
            if (!click) {
                gesture.dx = numbers[2];
                gesture.dy = numbers[3];
            }
            options->gestures.push_back(gesture);
        } else if (option == "--screenshot" && hasValue && editor) {
            options->screenshot = args[++i];
        } else if (option == "--set" && hasValue) {
            const std::string& setting = args[++i];
            const size_t equals = setting.find('=');
            // An empty name ("=1") is rejected; an empty value ("gain=") is passed on to
            // SetParameter.
            if (equals == std::string::npos || equals == 0) {
                *error = "--set takes NAME=VALUE, not \"" + setting + "\"";
                return false;
            }
            options->settings.emplace_back(setting.substr(0, equals), setting.substr(equals + 1));
        } else if (option == "--preset" && hasValue) {
            options->preset = args[++i];
        } else if (option == "--block" && hasValue && allowBlock) {
            const std::string& text = args[++i];
            errno = 0;
            char* end = nullptr;
            const long block = std::strtol(text.c_str(), &end, 10);
            // end == text.c_str() catches text without digits, *end catches trailing characters,
            // errno catches an overflow of long, and the bounds keep the block within
            // 1..kMaxBlock.
            if (end == text.c_str() || *end != '\0' || errno != 0 || block < 1 ||
                block > SoundFileReader::kMaxBlock) {
                *error = "--block takes a frame count from 1 to " +
                         std::to_string(SoundFileReader::kMaxBlock) + ", not \"" + text + "\"";
                return false;
            }
            options->block = static_cast<int>(block);
        } else {
            *error = hasValue || option.rfind("--", 0) != 0 ? "unknown argument \"" + option + "\""
                                                            : option + " needs a value";
            return false;
        }
    }
    return true;
}

int AUHostCommand::Run(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
    // Out of memory anywhere (a copy, a component's property) ends the
    // command with a message; the outputs' destructors remove their
    // temporaries on the way.
    try {
        return RunCommand(args, out, err);
    } catch (const std::bad_alloc&) {
        std::fputs("auhost: out of memory\n", err);
    } catch (const std::exception& e) {
        std::fprintf(err, "auhost: %s\n", e.what());
    }
    return kFailed;
}

int AUHostCommand::RunCommand(const std::vector<std::string>& args, std::FILE* out,
                              std::FILE* err) {
    if (args.size() < 2) return Usage(err, "");
    const std::string& command = args[1];
    // first is the index of the first option: "BUNDLE info" gives 2, "BUNDLE render IN OUT" gives
    // 4, "BUNDLE save-preset FILE" gives 3.
    size_t first = 0;
    if (command == "info")
        first = 2;
    else if (command == "render")
        first = 4;
    else if (command == "save-preset")
        first = 3;
    else if (command == "editor")
        first = 2;
    else
        return Usage(err, "unknown command \"" + command + "\"");
    // args.size() equal to first is accepted: the option loop then runs zero times.
    if (args.size() < first) return Usage(err, command + " needs more arguments");
    Options options;
    std::string error;
    if (!ParseOptions(args, first, command, &options, &error)) return Usage(err, error);
    if (command == "editor" && options.screenshot.empty())
        return Usage(err, "editor needs --screenshot PNG");
#ifndef AUHOST_HAS_EDITOR
    if (command == "editor") return Fail(err, "this auhost was built without AppKit: no editor");
#endif
    // The editor-only options and --block were already refused for info by ParseOptions; this
    // catches the two options it accepts for every command.
    if (command == "info" && (!options.settings.empty() || !options.preset.empty()))
        return Usage(err, "info takes no options");

    // The input is opened, and the output's folder checked, before the
    // component: a bad file costs nothing else. The output's temporary
    // (beside it until it is complete) is made only once the component is
    // open and set, so that nothing is left if loading it crashes.
    SoundFileReader input;
    std::unique_ptr<OutputFile> output;
    int format = 0;
    if (command == "render") {
        // The channel limit is checked on the input file, before any component is loaded.
        if (!input.Open(args[2], &error)) return Fail(err, error);
        if (input.Channels() > 2)
            return Fail(err, args[2] + ": " + std::to_string(input.Channels()) +
                                 " channels; only mono and stereo files can be rendered");
        format = AudioFile::FormatForPath(args[3].c_str());
        // FormatForPath gives 0 for an extension it does not know.
        if (format == 0)
            return Fail(err, args[3] +
                                 ": cannot be written: unknown extension; the output can be " +
                                 AudioFile::kWritableExtensions);
        // WAV and AIFF finish their header by seeking back; FLAC streams.
        output.reset(new OutputFile(args[3], format != AudioFile::kFormatFlac24));
    } else if (command == "save-preset") {
        output.reset(new OutputFile(args[2]));
    } else if (command == "editor") {
        output.reset(new OutputFile(options.screenshot));
        // A control that waits for an event never posted must not hold the
        // command for good.
        const double limit = AUHostReplay::TimeLimitSeconds(options.gestures);
        ToolSignals::SetTimeLimit(limit, "the editor did not finish within " + Number(limit) +
                                             " s; stopped");
    }
    // The output's target is checked for every command that writes one, before the component is
    // loaded; info has no output and skips this.
    if (output && !output->Check(&error)) return Fail(err, error);

    // Only the editor needs a display: without one the host brings an X
    // server of its own, ended with the command.
    XvfbServer xvfb;
    const char* display = std::getenv("DISPLAY");
    // The X server is started only for the editor and only when DISPLAY is unset or empty.
    if (command == "editor" && (!display || !*display) && !xvfb.Start())
        return Fail(err, "no display, and no X server (Xvfb) could be started");
    AUHostBundle bundle;
    if (!bundle.Load(args[0], &error)) return Fail(err, error);
    AUHostUnit unit;
    if (!unit.Open(bundle.GetComponent(), &error)) return Fail(err, error);

    if (command == "info") {
        PrintInfo(bundle, unit, out);
        // A failure to flush the printed results also fails the command.
        return OutputFile::FlushResults(out, &error) ? kOk : Fail(err, error);
    }
    if (!ApplySettings(unit, options.preset, options.settings, err, &error))
        return Fail(err, error);
    // save-preset returns before output->Open: SaveState writes args[2] itself, and the OutputFile
    // only checked that target above.
    if (command == "save-preset") return unit.SaveState(args[2], &error) ? kOk : Fail(err, error);
    // For render and editor the temporary is made only now, with the component open and its preset
    // and settings applied.
    if (!output->Open(&error)) return Fail(err, error);
#ifdef AUHOST_HAS_EDITOR
    if (command == "editor") {
        if (!AUHostEditor::Run(unit.Get(), options.gestures, output->TempPath(), &error)) {
            // The error is passed through NameTarget before it is printed; Commit is reached only
            // when the editor succeeded.
            output->NameTarget(&error);
            return Fail(err, error);
        }
        return output->Commit(&error) ? kOk : Fail(err, error);
    }
#endif

    // A progress bar needs stderr to be a terminal and a file longer than 10 s: at 44100 Hz more
    // than 441000 frames.
    const bool progress =
        isatty(fileno(stderr)) && input.Frames() > kProgressSeconds * input.Rate();
    SoundFileWriter writer;
    // && stops at the first step that fails: a failed Open skips Render, and a failed Render skips
    // Close, each leaving its message in error.
    const bool rendered =
        writer.Open(output->TempPath(), format, input.Channels(), input.Rate(), &error) &&
        unit.Render(input, writer, options.block, progress, &error) && writer.Close(&error);
    // A signal during the last block counts too: the user asked to stop.
    if (ToolSignals::Received()) {
        std::fprintf(err, "auhost: interrupted; %s was not written\n", args[3].c_str());
        // An interrupted render exits with the status ToolSignals gives, not kFailed, and the
        // output is never committed.
        return ToolSignals::ExitStatus();
    }
    if (!rendered) {
        output->NameTarget(&error);
        return Fail(err, error);
    }
    // Only a complete render reaches Commit, which can still fail with its own message.
    return output->Commit(&error) ? kOk : Fail(err, error);
}
