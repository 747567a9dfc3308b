// The training-data export reading a dataset folder's track list: the input
// is "Tracks.txt". The folder holds a few tracks made at start-up (a good
// one, one with non-finite samples, one at another rate, one with a source
// missing, one of differing lengths); the list may name them, or anything
// else. Every exported value must be finite and the files whole records.
#include "fuzz/FuzzSupport.h"
#include "plugin/offhost/StemvoltaOfflineHost.h"
#include "toolkit/AudioFile.h"

#include <sanitizer/common_interface_defs.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const char* const kSources[] = {"vocals.wav", "bass.wav", "drums.wav", "other.wav"};

void SaveSound(const std::string& path, double rate, int frames, double bad) {
    AudioFile sound(1, AudioFile::kFormatFromExtension, nullptr, rate);
    KIT_TypedBuf<double> samples;
    samples.Resize(frames);
    for (int i = 0; i < frames; ++i) samples[i] = 0.3 * std::sin(0.05 * i + path.size());
    if (frames > 3000) samples[3000] = bad;
    sound.SetChannel(0, samples, frames);
    sound.Save(path.c_str());
}

// One track: its mixture and four sources, with the given rate, lengths and
// one sample (at 3000) of the mixture set to `bad`.
void MakeTrack(const std::string& root, const std::string& name, double rate, int frames,
               int sourceFrames, double bad, bool allSources) {
    const std::string mixDir = root + "/Mixtures/" + name;
    const std::string srcDir = root + "/Sources/" + name;
    mkdir(mixDir.c_str(), 0700);
    mkdir(srcDir.c_str(), 0700);
    SaveSound(mixDir + "/mixture.wav", rate, frames, bad);
    for (int k = 0; k < (allSources ? 4 : 3); ++k)
        SaveSound(srcDir + "/" + kSources[k], rate, sourceFrames, k == 1 ? bad : 0.0);
}

struct Folders {
    std::string dataset, output;
};

Folders MakeFolders() {
    // Removed with all it holds when the fuzzer ends.
    static const fuzzsupport::TempFolder temp("stemvolta-learn-fuzz");
    fuzzsupport::Check(!temp.Path().empty());
    Folders f{temp.Path() + "/set", temp.Path() + "/out"};
    // The export logs its progress into the debug folder under HOME: this
    // one has none, so nothing is logged.
    setenv("HOME", temp.Path().c_str(), 1);
    for (const std::string& dir :
         {f.dataset, f.output, f.dataset + "/Mixtures", f.dataset + "/Sources"})
        mkdir(dir.c_str(), 0700);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    MakeTrack(f.dataset, "good", 44100.0, 9000, 9000, 0.25, true);
    MakeTrack(f.dataset, "nan", 44100.0, 9000, 9000, nan, true);
    MakeTrack(f.dataset, "rate", 48000.0, 9000, 9000, 0.0, true);
    MakeTrack(f.dataset, "missing", 44100.0, 9000, 9000, 0.0, false);
    MakeTrack(f.dataset, "short", 44100.0, 9000, 5000, 0.0, true);
    return f;
}

// Every value of a written file is finite and the file holds whole records
// of `record` floats; returns the record count and removes the file.
size_t CheckRecords(const std::string& path, size_t record) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return 0;
    std::vector<float> values(4096);
    size_t total = 0;
    for (size_t n; (n = std::fread(values.data(), sizeof(float), values.size(), file)) > 0;) {
        for (size_t i = 0; i < n; ++i) fuzzsupport::Check(std::isfinite(values[i]));
        total += n;
    }
    std::fclose(file);
    fuzzsupport::Check(total % record == 0);
    std::remove(path.c_str());
    return total / record;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Folders folders = MakeFolders();
    static StemvoltaOfflineHost* plug = [] {
        auto* p = new StemvoltaOfflineHost(nullptr);
        p->SetSampleRate(44100.0);
        p->SetLearnFolders(folders.dataset.c_str(), folders.output.c_str());
        return p;
    }();
    // The export names every skipped track on standard error: sent to a
    // memory file of the target's own while it runs (emptied after each
    // input), with the sanitizers' reports kept on the real standard error.
    static const int realStderr = [] {
        const int fd = dup(2);
        __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<intptr_t>(fd)));
        return fd;
    }();
    static const int sink = memfd_create("learn-messages", MFD_CLOEXEC);

    const std::string list = folders.dataset + "/Tracks.txt";
    std::FILE* file = std::fopen(list.c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    std::fflush(stderr);
    dup2(sink, 2);
    plug->InitLearn(4, 1);
    std::fflush(stderr);
    dup2(realStderr, 2);
    // Standard error shared the sink's offset: both start again at 0.
    if (sink >= 0 && ftruncate(sink, 0) == 0) lseek(sink, 0, SEEK_SET);

    const size_t records = CheckRecords(folders.output + "/mix.dat", 4 * 256);
    for (int k = 0; k < 4; ++k)
        fuzzsupport::Check(
            CheckRecords(folders.output + "/mask" + std::to_string(k) + ".dat", 256) == records);
    return 0;
}
