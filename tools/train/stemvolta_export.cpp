// stemvolta-export: the plug-in's training-data export over one dataset split.
//
//   stemvolta-export [--debug] DATASET_DIR OUTPUT_DIR
//
// DATASET_DIR holds "Tracks.txt" (one track name per line),
// "Mixtures/<track>/mixture.wav" and "Sources/<track>/<stem>.wav" for the
// stems vocals, bass, drums and other (44100 Hz, equal lengths; channel 0 is
// used, as the plug-in predicts from its left channel). OUTPUT_DIR (created
// when missing) receives "mix.dat" (4 x 256 floats per frame: the model
// input), "mask0.dat" .. "mask3.dat" (256 floats per frame: the ideal 0/1
// mask of each stem); the progress log "dump.txt" goes to the debug folder
// when it exists (see toolkit/DebugDump.h), the reasons for a skipped track
// to standard error. The export appends, so the tool refuses an output
// folder that already holds any of these files. The
// files are written in a hidden folder inside OUTPUT_DIR and moved into it
// only when the export succeeded, every file holding each frame exported: a
// failed or interrupted export (SIGINT, SIGTERM, SIGHUP, SIGQUIT; a file-size
// limit) leaves nothing new there, and removes OUTPUT_DIR (and the folders
// above it) when it made them. The export reads no model.
// --debug also writes the export's spectrogram pictures into the debug folder.
//
// Exit status: 0 when at least one frame was exported and every file holds
// each one; 1 when nothing was exported or a file came out short (a full
// disk); 2 on bad arguments or an unusable output folder.
#include "platform/mac/cocoa/AppKitSanitizerSuppressions.h"
#include "plugin/offhost/StemvoltaOfflineHost.h"
#include "tools/host/OutputFile.h"
#include "tools/host/ToolSignals.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char kUsage[] = "usage: stemvolta-export [--debug] DATASET_DIR OUTPUT_DIR\n";
const char* const kOutputs[] = {"mix.dat", "mask0.dat", "mask1.dat", "mask2.dat", "mask3.dat"};
constexpr long long kMixRecordBytes = 4 * 256 * 4;
constexpr long long kMaskRecordBytes = 256 * 4;

// -1 when the file does not exist.
long long FileSize(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

// The folders the export made for its output (mkdir -p): removed again,
// deepest first and only while empty, unless Keep is called. A signal
// removes them too, after the staging folder registered later.
class OutputFolders {
public:
    OutputFolders() = default;
    ~OutputFolders() {
        if (!mKept)
            for (auto it = mMade.rbegin(); it != mMade.rend(); ++it) rmdir(it->c_str());
        for (int handle : mHandles) ToolSignals::Unregister(handle);
    }
    OutputFolders(const OutputFolders&) = delete;
    OutputFolders& operator=(const OutputFolders&) = delete;

    // Makes path and the folders above it that are missing; false when one
    // cannot be made or path is not a folder.
    bool Make(const std::string& path) {
        for (size_t i = 1; i <= path.size(); ++i) {
            if (i < path.size() && path[i] != '/') continue;
            const std::string part = path.substr(0, i);
            if (::mkdir(part.c_str(), 0777) == 0) {
                mMade.push_back(part);
                mHandles.push_back(ToolSignals::Register(part));
            } else if (errno != EEXIST) {
                return false;
            }
        }
        struct stat st;
        return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    void Keep() { mKept = true; }

private:
    std::vector<std::string> mMade;
    std::vector<int> mHandles;
    bool mKept = false;
};

// Flushes path to the disk and returns its size in bytes; -1, errno set,
// when that fails.
long long FlushedSize(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    const bool ok = fd >= 0 && ::fsync(fd) == 0 && ::fstat(fd, &st) == 0;
    const int errnum = errno;
    if (fd >= 0) ::close(fd);
    errno = errnum;
    return ok ? static_cast<long long>(st.st_size) : -1;
}

// A hidden folder inside the output folder that the export writes into;
// removed with the export's files unless they were moved out.
class StagingFolder {
public:
    StagingFolder() = default;
    ~StagingFolder() {
        for (const char* name : kOutputs) unlink((mPath + "/" + name).c_str());
        if (!mPath.empty()) rmdir(mPath.c_str());
        for (int handle : mHandles) ToolSignals::Unregister(handle);
    }
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    bool Make(const std::string& out) {
        std::string pattern = out + "/.stemvolta-export-XXXXXX";
        if (!mkdtemp(&pattern[0])) return false;
        mPath = pattern;
        // A signal removes the files, then the folder.
        mHandles.push_back(ToolSignals::Register(mPath));
        for (const char* name : kOutputs)
            mHandles.push_back(ToolSignals::Register(mPath + "/" + name));
        return true;
    }
    const std::string& Path() const { return mPath; }

    // Moves the export's files into out; false with errno set when one
    // cannot be moved, and then the ones already moved are back in the
    // staging folder (removed with it), so out holds nothing new.
    bool MoveInto(const std::string& out) {
        std::vector<const char*> moved;
        for (const char* name : kOutputs) {
            const std::string from = mPath + "/" + name;
            if (FileSize(from) < 0) continue;
            if (::rename(from.c_str(), (out + "/" + name).c_str()) != 0) {
                const int errnum = errno;
                for (const char* back : moved) {
                    const std::string to = out + "/" + back;
                    if (::rename(to.c_str(), (mPath + "/" + back).c_str()) != 0) unlink(to.c_str());
                }
                errno = errnum;
                return false;
            }
            moved.push_back(name);
        }
        return true;
    }

private:
    std::string mPath;
    std::vector<int> mHandles;
};

// Flushes standard output; false, with a message, when what was printed
// there did not all reach it (a full disk, a closed pipe).
bool ReportWritten() {
    std::string error;
    if (OutputFile::FlushResults(stdout, &error)) return true;
    std::fprintf(stderr, "stemvolta-export: %s\n", error.c_str());
    return false;
}

} // namespace

int main(int argc, char** argv) {
    ToolSignals::Install("stemvolta-export");
    bool debug = false;
    std::string dirs[2];
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--debug") == 0) {
            debug = true;
        } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return ReportWritten() ? 0 : 1;
        } else if (argv[i][0] == '-' || positional == 2) {
            std::fprintf(stderr, "stemvolta-export: unexpected argument %s\n%s", argv[i], kUsage);
            return 2;
        } else {
            dirs[positional++] = argv[i];
        }
    }
    if (positional != 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string& out = dirs[1];
    OutputFolders folders;
    if (!folders.Make(out)) {
        std::fprintf(stderr, "stemvolta-export: cannot create the folder %s\n", out.c_str());
        return 2;
    }
    for (const char* name : kOutputs) {
        if (FileSize(out + "/" + name) >= 0) {
            std::fprintf(stderr,
                         "stemvolta-export: %s/%s exists; the export appends, so remove the "
                         "old files or choose another folder\n",
                         out.c_str(), name);
            return 2;
        }
    }

    StagingFolder staging;
    if (!staging.Make(out)) {
        std::fprintf(stderr, "stemvolta-export: cannot write in the folder %s (%s)\n", out.c_str(),
                     std::strerror(errno));
        return 2;
    }

    const auto started = std::chrono::steady_clock::now();
    StemvoltaOfflineHost plug;
    plug.SetSampleRate(Stemvolta::kStftRate);
    plug.SetLearnFolders(dirs[0].c_str(), staging.Path().c_str());
    plug.SetLearnDebug(debug);
    const int tracks = plug.InitLearn(Stemvolta::kOverlapping, Stemvolta::kFreqRes);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (tracks < 0) return 1;
    if (tracks == 0) {
        std::fprintf(stderr, "stemvolta-export: no track exported from %s\n", dirs[0].c_str());
        return 1;
    }

    // Every file must hold each frame the plug-in handed it: the appends
    // report no failed write, and files that filled a disk together can
    // come out short by the same number of records.
    const long long frames = plug.GetExportedFrames();
    if (frames == 0) {
        std::fprintf(stderr, "stemvolta-export: the tracks of %s are too short to give a frame\n",
                     dirs[0].c_str());
        return 1;
    }
    long long total = 0;
    for (const char* name : kOutputs) {
        const long long bytes =
            frames * (std::strcmp(name, "mix.dat") == 0 ? kMixRecordBytes : kMaskRecordBytes);
        errno = 0;
        const long long size = FlushedSize(staging.Path() + "/" + name);
        if (size != bytes) {
            const std::string why = size < 0 ? std::strerror(errno)
                                             : std::to_string(size) + " of its " +
                                                   std::to_string(bytes) +
                                                   " bytes written (is the disk full?)";
            std::fprintf(stderr, "stemvolta-export: %s: %s; nothing was moved into %s\n", name,
                         why.c_str(), out.c_str());
            return 1;
        }
        total += bytes;
    }
    if (!staging.MoveInto(out)) {
        std::fprintf(stderr, "stemvolta-export: the files cannot be moved into %s (%s)\n",
                     out.c_str(), std::strerror(errno));
        return 1;
    }
    folders.Keep();
    std::printf("stemvolta-export: %d tracks, %lld frames, %.1f MB in %.1f s\n", tracks, frames,
                total / 1e6, seconds);
    if (const int64_t left = plug.GetNonFiniteFramesLeftOut())
        std::printf("stemvolta-export: %lld frames with non-finite samples left out\n",
                    static_cast<long long>(left));
    // The files are in place and whole; only the report may have failed.
    return ReportWritten() ? 0 : 1;
}
