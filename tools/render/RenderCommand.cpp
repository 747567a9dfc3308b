/*
 * Implements the stemvolta-render command. ParseRenderCommandLine turns the arguments into a
 * RenderCommandLine. RunRenderCommand then checks the output extension, picks a folder that holds
 * all four models (skipped with --oracle), loads the input and checks the output path. It renders
 * through StemvoltaRenderer and saves the result under a temporary name before committing it. The
 * parsers fill local values and write their output only on success, so a failed parse leaves the
 * caller's value as it was.
 */
#include "tools/render/RenderCommand.h"

#include "toolkit/AudioFile.h"
#include "tools/host/OutputFile.h"
#include "tools/render/OracleMaskSource.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kStems = MaskPredictor::kNumStems;

// A whole finite number within [lo, hi].
bool ParseNumber(const std::string& text, double lo, double hi, double& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    // end must reach the end of text, so trailing characters such as "3dB" are refused; strtod
    // sets errno on overflow, and "inf" or "nan" parse but fail isfinite.
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(v)) return false;
    if (v < lo || v > hi) return false;
    value = v;
    return true;
}

// Exactly four comma-separated numbers within [lo, hi].
bool ParseFour(const std::string& text, double lo, double hi, std::array<double, kStems>& out) {
    // Filled locally so that out is untouched when any item fails.
    std::array<double, kStems> values{};
    size_t begin = 0;
    for (int k = 0; k < kStems; ++k) {
        const size_t comma = text.find(',', begin);
        const bool last = k == kStems - 1;
        // The first three items must each end at a comma and the fourth must not: "1,2,3" fails at
        // k = 2, where no comma is left, and "1,2,3,4,5" fails at k = 3, where one still is.
        if (last != (comma == std::string::npos)) return false;
        const std::string item = text.substr(begin, last ? std::string::npos : comma - begin);
        if (!ParseNumber(item, lo, hi, values[k])) return false;
        // For the last item comma is npos and begin wraps to 0, but the loop ends there.
        begin = comma + 1;
    }
    out = values;
    return true;
}

// Every one of the four model files is in folder.
bool HoldsModels(const std::string& folder) {
    for (int k = 0; k < kStems; ++k) {
        struct stat st;
        const std::string path = StemvoltaRenderer::ModelPath(folder, k);
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    }
    return true;
}

} // namespace

const char* RenderUsage() {
    return "usage: stemvolta-render [options] INPUT OUTPUT\n"
           "Runs INPUT through the Stemvolta chain and writes the result, of the same\n"
           "length (the chain's latency is removed), as OUTPUT's extension says: .wav\n"
           "(or none), .aif or .aiff as 32-bit floats, .flac as 24-bit integers.\n"
           "  --levels V,B,D,O         stem levels in dB, -120..12 (default 0,0,0,0)\n"
           "  --sensitivities V,B,D,O  stem sensitivities in %, 0..100 (default 100 each)\n"
           "  --soft-hard P            0 soft masks .. 100 hard masks (default 0)\n"
           "  --block N                host block size in samples (default 512)\n"
           "  --models DIR             folder of dnn-model-source0..3.model (default:\n"
           "                           the checkout's plugin/resources, else the built\n"
           "                           bundle's Resources/)\n"
           "  --oracle SOURCES_DIR     masks from the true stems SOURCES_DIR/vocals.wav,\n"
           "                           bass.wav, drums.wav, other.wav instead of the\n"
           "                           networks (44100 Hz input only)\n"
           "  --help                   this text\n";
}

bool ParseRenderCommandLine(const std::vector<std::string>& args, RenderCommandLine& out,
                            std::string& error) {
    RenderCommandLine cmd;
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // --help takes no value and may appear anywhere; with it, the file count is not checked.
        if (arg == "--help" || arg == "-h") {
            cmd.help = true;
            continue;
        }
        // Anything not starting with "--" is a file, including "-" and single-dash words other
        // than -h.
        if (arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            files.push_back(arg);
            continue;
        }
        // Every other double-dash word takes the next argument as its value, even when that
        // argument itself starts with "--".
        if (i + 1 >= args.size()) {
            error = "missing value after " + arg;
            return false;
        }
        const std::string& value = args[++i];
        bool ok = true;
        double number = 0.0;
        if (arg == "--levels") {
            ok = ParseFour(value, -120.0, 12.0, cmd.settings.levelsDb);
        } else if (arg == "--sensitivities") {
            ok = ParseFour(value, 0.0, 100.0, cmd.settings.sensitivities);
        } else if (arg == "--soft-hard") {
            ok = ParseNumber(value, 0.0, 100.0, cmd.settings.softHard);
        } else if (arg == "--block") {
            // The block must be a whole number from 1 to 65536; "512.5" is within range but fails
            // the floor test.
            ok = ParseNumber(value, 1.0, 65536.0, number) && number == std::floor(number);
            if (ok) cmd.settings.blockSize = static_cast<int>(number);
        } else if (arg == "--models") {
            // An empty value is refused because an empty modelsDir or oracleDir is later taken to
            // mean the option was not given.
            ok = !value.empty();
            cmd.settings.modelsDir = value;
        } else if (arg == "--oracle") {
            ok = !value.empty();
            cmd.oracleDir = value;
        } else {
            error = "unknown option " + arg;
            return false;
        }
        if (!ok) {
            error = "bad value for " + arg + ": \"" + value + "\"";
            return false;
        }
    }
    if (!cmd.help && files.size() != 2) {
        error = "expected an input and an output file";
        return false;
    }
    if (files.size() == 2) {
        cmd.input = files[0];
        cmd.output = files[1];
    }
    out = cmd;
    return true;
}

std::vector<std::string> DefaultModelFolders() {
    return {STEMVOLTA_SOURCE_MODELS_DIR, STEMVOLTA_BUNDLE_MODELS_DIR};
}

bool RunRenderCommand(const RenderCommandLine& cmd, std::string& error) {
    // Format 0 means an extension AudioFile cannot write; this is checked before any model search
    // or input load.
    const int format = AudioFile::FormatForPath(cmd.output.c_str());
    if (format == 0) {
        error = cmd.output + ": cannot be written: unknown extension; the output can be " +
                AudioFile::kWritableExtensions;
        return false;
    }
    RenderSettings settings = cmd.settings;
    // With --oracle the masks come from the true stems, so no model folder is looked for.
    if (cmd.oracleDir.empty()) {
        // One line that says where to point, rather than a report per model.
        const std::vector<std::string> folders = settings.modelsDir.empty()
                                                     ? DefaultModelFolders()
                                                     : std::vector<std::string>{settings.modelsDir};
        // Cleared so that it ends up naming a folder only when one holds all four files; the first
        // such folder in list order wins.
        settings.modelsDir.clear();
        for (const std::string& folder : folders)
            if (HoldsModels(folder)) {
                settings.modelsDir = folder;
                break;
            }
        if (settings.modelsDir.empty()) {
            // folders is never empty here: DefaultModelFolders gives two and --models gives one.
            error = "no models (dnn-model-source0..3.model) in " + folders[0];
            for (size_t i = 1; i < folders.size(); ++i) error += " or " + folders[i];
            error += "; name their folder with --models DIR";
            return false;
        }
    }

    const std::unique_ptr<AudioFile> in = AudioFile::Load(cmd.input.c_str());
    if (!in) {
        error = "cannot read " + cmd.input;
        return false;
    }
    StemvoltaRenderer::ChannelList input(in->GetNumChannels());
    for (int c = 0; c < in->GetNumChannels(); ++c) {
        KIT_TypedBuf<double>* channel = nullptr;
        in->GetChannel(c, &channel);
        // A channel left null by GetChannel stays an empty entry in input.
        if (channel) input[c] = std::move(*channel);
    }

    // A folder that takes no file is found out before the render; the
    // temporary is made once there is something to write.
    // WAV and AIFF finish their header by seeking back; FLAC streams.
    OutputFile file(cmd.output, format != AudioFile::kFormatFlac24);
    if (!file.Check(&error)) return false;

    std::unique_ptr<OracleMaskSource> oracle;
    if (!cmd.oracleDir.empty()) {
        oracle = OracleMaskSource::Load(cmd.oracleDir, error);
        if (!oracle) return false;
    }

    StemvoltaRenderer renderer(settings);
    StemvoltaRenderer::ChannelList output;
    if (!renderer.Render(input, in->GetSampleRate(), output, oracle.get(), error)) {
        // Puts the input path before the renderer's reason, e.g. "song.wav: " followed by it.
        error = cmd.input + ": " + error;
        return false;
    }

    // Written whole under a temporary name, or not at all.
    if (!file.Open(&error)) return false;
    // The saved file takes its channel count from the rendered list and its rate from the input.
    AudioFile out(static_cast<int>(output.size()), format, &output, in->GetSampleRate());
    errno = 0;
    // errno is cleared first so that CannotWrite reports only a reason set during Save.
    if (!out.Save(file.TempPath().c_str())) {
        error = OutputFile::CannotWrite(cmd.output, errno);
        return false;
    }
    // Reached only after Save succeeds; every earlier return leaves the temporary uncommitted.
    return file.Commit(&error);
}
