// The training-data export mode of Stemvolta: turns a multitrack dataset into
// the model inputs and ideal masks the four networks are trained on. Nothing
// in the plug-in enters it; tools/train/stemvolta-export does.
#include "plugin/Stemvolta.h"

#include "plugin/MaskPredictor.h"
#include "toolkit/AudioFile.h"
#include "toolkit/DebugDump.h"
#include "toolkit/DspUtilsAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

// Exported records must be the model input the predictor builds.
static_assert(StemvoltaDumpFftObj::kHistorySize == MaskPredictor::kHistorySize, "history size");

namespace {

// Stem k's file in each track's Sources folder. The index k is the stem number used in
// mLearnSources, mDumpObjs, mEngines and the file name mask<k>.dat.
const char* const kSourceFiles[Stemvolta::kNumStems] = {"vocals.wav", "bass.wav", "drums.wav",
                                                        "other.wav"};
// Picture of stem k's ideal masks; the mixture's picture is learn-mix.ppm.
const char* const kSourceImages[Stemvolta::kNumStems] = {"learn-source0.ppm", "learn-source1.ppm",
                                                         "learn-source2.ppm", "learn-source3.ppm"};
// The debug images are written once, after this many exported blocks.
constexpr int kImageCall = 51;
// Sums at or below this magnitude are left undivided.
constexpr double kMaskSumFloor = 1e-10;

// The export's progress log, in the debug folder (see DebugDump.h).
const char kDumpLog[] = "dump.txt";

// Channel 0 (the one the predictor reads) of a sound file into out.
// False, with reason set, when the file cannot be read or is empty.
bool LoadFirstChannel(const std::string& path, KIT_TypedBuf<double>& out, double* rate,
                      std::string* reason) {
    AudioFile::ChannelList channels;
    std::unique_ptr<AudioFile> file = AudioFile::Load(path.c_str(), &channels);
    // A missing file, a file with no channels and an empty first channel all fail the same way,
    // and out and rate are left untouched.
    if (!file || channels.empty() || channels[0].GetSize() == 0) {
        *reason = path + ": cannot be read or holds no samples";
        return false;
    }
    *rate = file->GetSampleRate();
    out = std::move(channels[0]);
    return true;
}

// True when no value of any entry is NaN or infinite; an empty list or empty entries count as
// finite.
bool AllFinite(const std::vector<KIT_TypedBuf<double>>& entries) {
    for (const KIT_TypedBuf<double>& entry : entries)
        for (int i = 0; i < entry.GetSize(); ++i)
            if (!std::isfinite(entry[i])) return false;
    return true;
}

} // namespace

// Null pointers are stored as empty strings. DumpDataset reads an empty dataset folder as the
// working directory, and LearnOutputPath turns an empty output folder into bare file names.
void Stemvolta::SetLearnFolders(const char* datasetDir, const char* outputDir) {
    mLearnDatasetDir = datasetDir ? datasetDir : "";
    mLearnOutputDir = outputDir ? outputDir : "";
}

// Turning debugging on replaces every spectrogram with a fresh one of kMaskMelBins rows, so
// earlier columns are dropped. Turning it off keeps the spectrograms but stops ExportSlices and
// WriteLearnImages from using them.
void Stemvolta::SetLearnDebug(bool on) {
    mLearnDebug = on;
    if (!on) return;
    for (auto& spectrogram : mLearnSpectrograms)
        spectrogram = std::make_unique<DbgSpectrogram>(MaskPredictor::kMaskMelBins, -1);
}

// Builds or resets one capture chain per stem at the current sample rate, then runs the whole
// export. Returns DumpDataset's count of exported tracks, or -1 when the track list cannot be
// read. A second call only resets the existing engines with the new overlap and frequency
// resolution.
int Stemvolta::InitLearn(int overlapping, int freqRes) {
    const double rate = GetSampleRate();
    // mDumpObjs[0] stands for all four, because the branch below fills every stem's slot together.
    if (mDumpObjs[0]) {
        for (auto& engine : mEngines)
            if (engine) engine->Reset(kFftSize, overlapping, freqRes, rate);
    } else {
        // The capture engines take the place of the playback engine: from
        // here on this instance exports and no longer plays. The capture
        // object serves the side-chain channel too, and drops its hops as it
        // drops the mixture's: the export reads no audio back.
        for (int k = 0; k < kNumStems; ++k) {
            mDumpObjs[k] = std::make_unique<StemvoltaDumpFftObj>(kFftSize);
            // Both channel slots point at the stem's capture object. mDumpObjs keeps ownership of
            // it, and the engine is handed raw pointers.
            mEngines[k] = std::make_unique<FftProcessObj16>(
                std::vector<ProcessObj*>{mDumpObjs[k].get(), mDumpObjs[k].get()}, 1, 1, kFftSize,
                overlapping, rate, freqRes);
            mEngines[k]->SetAnalysisWindow(-1, 1);
            mEngines[k]->SetSynthesisWindow(-1, 1);
            mEngines[k]->SetKeepSynthesisEnergy(-1, false);
        }
    }
    return DumpDataset();
}

// Example: with no output folder "mix.dat" stays "mix.dat"; with the folder "out" it becomes
// "out/mix.dat".
std::string Stemvolta::LearnOutputPath(const char* name) const {
    return mLearnOutputDir.empty() ? std::string(name) : mLearnOutputDir + "/" + name;
}

// Reads the track names from Tracks.txt, one per line, and exports the tracks in list order. The
// records of all tracks go to the same five .dat files, through
// DspUtils::AppendValuesFileBinFloat.
int Stemvolta::DumpDataset() {
    const std::string base = mLearnDatasetDir.empty() ? "." : mLearnDatasetDir;
    std::ifstream list(base + "/Tracks.txt");
    if (!list) {
        std::fprintf(stderr, "stemvolta: %s/Tracks.txt cannot be read\n", base.c_str());
        return -1;
    }
    std::vector<std::string> tracks;
    // Trailing carriage returns and spaces are cut, so a list saved with CRLF endings names the
    // same folders. Leading spaces stay, and lines left empty are skipped.
    for (std::string line; std::getline(list, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!line.empty()) tracks.push_back(line);
    }

    const std::string mixtures = base + "/Mixtures";
    const std::string sources = base + "/Sources";
    int exported = 0;
    for (size_t t = 0; t < tracks.size(); ++t) {
        DumpText(kDumpLog,
                 ("dump: " + std::to_string(t + 1) + "/" + std::to_string(tracks.size())).c_str());
        // Layout: <base>/Mixtures/<track>/mixture.wav, and <base>/Sources/<track>/<stem file> for
        // each stem.
        const std::string mixPath = mixtures + "/" + tracks[t] + "/mixture.wav";
        std::string sourcePaths[kNumStems];
        for (int k = 0; k < kNumStems; ++k)
            sourcePaths[k] = sources + "/" + tracks[t] + "/" + kSourceFiles[k];
        std::string reason;
        if (ReadTrack(mixPath, sourcePaths, &reason)) {
            // The frames a track leaves out are measured as the growth of the running counter
            // across ProcessTrack.
            const int64_t skippedBefore = mNonFiniteFrames;
            ProcessTrack();
            // A track that was read counts as exported even when every one of its frames was left
            // out as non-finite.
            ++exported;
            if (const int64_t skipped = mNonFiniteFrames - skippedBefore) {
                DumpText(kDumpLog,
                         ("non-finite frames left out: " + std::to_string(skipped)).c_str());
                std::fprintf(stderr,
                             "stemvolta: track %s: %lld frames with non-finite samples left out\n",
                             tracks[t].c_str(), static_cast<long long>(skipped));
            }
        } else {
            DumpText(kDumpLog, ("skipped: " + reason).c_str());
            std::fprintf(stderr, "stemvolta: track %s skipped: %s\n", tracks[t].c_str(),
                         reason.c_str());
        }
        // Runs after every track, whether it was read or skipped. ReadTrack may have loaded the
        // mixture or some sources before failing, and emptying here means each track starts from
        // empty buffers at position 0.
        mLearnMix.Resize(0);
        for (auto& source : mLearnSources) source.Resize(0);
        mLearnPos = 0;
        DumpText(kDumpLog, "ok");
    }
    return exported;
}

bool Stemvolta::ReadTrack(const std::string& mixPath, const std::string (&sourcePaths)[kNumStems],
                          std::string* reason) {
    double mixRate = 0.0;
    // The rate is compared exactly: 44100.0 passes, while 48000 or 22050 fail. Nothing is
    // resampled.
    if (!LoadFirstChannel(mixPath, mLearnMix, &mixRate, reason)) return false;
    // The networks are trained on frames of the STFT rate.
    if (mixRate != kStftRate) {
        *reason = mixPath + ": " + std::to_string(mixRate) + " Hz, not 44100 Hz";
        return false;
    }
    // Each source must share the mixture's rate and its exact length in samples; a source one
    // sample shorter rejects the whole track. Buffers loaded before a failure stay filled until
    // DumpDataset empties them.
    for (int k = 0; k < kNumStems; ++k) {
        double rate = 0.0;
        if (!LoadFirstChannel(sourcePaths[k], mLearnSources[k], &rate, reason)) return false;
        if (rate != mixRate || mLearnSources[k].GetSize() != mLearnMix.GetSize()) {
            *reason = sourcePaths[k] + ": rate or length differs from the mixture";
            return false;
        }
    }
    mLearnPos = 0;
    return true;
}

// Cuts the track into consecutive, non-overlapping blocks of kFftSize samples. For each block,
// every stem's engine gets the same mixture slice as input and that stem's source slice as side
// chain; then the frames collected by the capture objects are exported. Blocks are taken only
// while more than kFftSize samples remain, so a track of exactly 3 * kFftSize samples gives two
// blocks, and the last block is never fed.
void Stemvolta::ProcessTrack() {
    // Nothing is done when the lengths differ, or before InitLearn has built the engines.
    for (const auto& source : mLearnSources)
        if (source.GetSize() != mLearnMix.GetSize()) return;
    if (!mEngines[0] || !mDumpObjs[0]) return;
    // One-channel input and side-chain lists, reused for every block.
    mLearnIn.resize(1);
    mLearnSc.resize(1);
    while (mLearnMix.GetSize() - mLearnPos > kFftSize) {
        for (int k = 0; k < kNumStems; ++k) {
            mLearnIn[0].Set(mLearnMix.Get() + mLearnPos, kFftSize);
            mLearnSc[0].Set(mLearnSources[k].Get() + mLearnPos, kFftSize);
            mEngines[k]->Process(mLearnIn, mLearnSc, nullptr);
        }
        ExportSlices();
        ConsumeTrackSamples(kFftSize);
    }
}

// Clamped so that the position never passes the end: with 1000 samples and the position at 900, n
// = 200 gives 1000.
void Stemvolta::ConsumeTrackSamples(int n) {
    // The buffers keep their samples; the read position stands for the
    // samples removed from their fronts.
    mLearnPos = std::min(mLearnPos + n, mLearnMix.GetSize());
}

// Each history entry goes through MaskPredictor::DownsampleSpectrum. mel ends with one entry per
// history entry, and its old contents are overwritten.
void Stemvolta::DownsampleHistory(const std::vector<KIT_TypedBuf<double>>& history,
                                  std::vector<KIT_TypedBuf<double>>& mel) {
    mel.resize(history.size());
    for (size_t e = 0; e < history.size(); ++e)
        MaskPredictor::DownsampleSpectrum(history[e], mel[e]);
}

// A null spectrogram is skipped; otherwise each history entry becomes one column, in order.
void Stemvolta::AddHistoryToSpectrogram(DbgSpectrogram* spectrogram,
                                        const std::vector<KIT_TypedBuf<double>>& history) {
    if (!spectrogram) return;
    for (const KIT_TypedBuf<double>& entry : history) spectrogram->AddLine(entry);
}

// Turns each stem's mel magnitudes into a binary mask, in place: per entry and bin, the stem with
// the largest value gets 1 and the others get 0. The comparison is strict, so ties go to the
// lowest stem: 0.2, 0.5, 0.5, 0.1 gives 0, 1, 0, 0. Unequal entry counts leave everything
// unchanged, and bins past the shortest entry keep their values.
void Stemvolta::IdealMasks(std::array<std::vector<KIT_TypedBuf<double>>, kNumStems>& sources) {
    const size_t entries = sources[0].size();
    for (int k = 1; k < kNumStems; ++k)
        if (sources[k].size() != entries) return;
    for (size_t e = 0; e < entries; ++e) {
        int bins = sources[0][e].GetSize();
        for (int k = 1; k < kNumStems; ++k) bins = std::min(bins, sources[k][e].GetSize());
        for (int b = 0; b < bins; ++b) {
            int best = 0;
            for (int k = 1; k < kNumStems; ++k)
                if (sources[k][e][b] > sources[best][e][b]) best = k;
            for (int k = 0; k < kNumStems; ++k) sources[k][e][b] = k == best ? 1.0 : 0.0;
        }
    }
}

// Per entry and bin, divides the four stems' values by their sum, taken in the order ((s0 + s1) +
// s2) + s3: 1, 1, 2, 0 becomes 0.25, 0.25, 0.5, 0. Only the entries and bins that all four sets
// hold are touched.
void Stemvolta::NormalizeMaskSets(std::array<std::vector<KIT_TypedBuf<double>>, kNumStems>& sets) {
    size_t entries = sets[0].size();
    for (int k = 1; k < kNumStems; ++k) entries = std::min(entries, sets[k].size());
    for (size_t e = 0; e < entries; ++e) {
        int bins = sets[0][e].GetSize();
        for (int k = 1; k < kNumStems; ++k) bins = std::min(bins, sets[k][e].GetSize());
        for (int b = 0; b < bins; ++b) {
            const double sum = ((sets[0][e][b] + sets[1][e][b]) + sets[2][e][b]) + sets[3][e][b];
            if (std::fabs(sum) <= kMaskSumFloor) continue;
            for (int k = 0; k < kNumStems; ++k) sets[k][e][b] /= sum;
        }
    }
}

// Scales each mask on its own so that its bins sum to 1: 1, 3 becomes 0.25, 0.75. Unlike
// NormalizeMaskSets, the sum runs over bins, not stems.
void Stemvolta::NormalizeMasks(std::array<KIT_TypedBuf<double>, kNumStems>& masks) {
    for (KIT_TypedBuf<double>& mask : masks) {
        double sum = 0.0;
        for (int i = 0; i < mask.GetSize(); ++i) sum += mask[i];
        if (std::fabs(sum) <= kMaskSumFloor) continue;
        for (int i = 0; i < mask.GetSize(); ++i) mask[i] /= sum;
    }
}

// Exports the frames captured during one block. Only the first count slices are paired, count
// being the fewest that any stem gave. The mixture history comes from stem 0's slice, because
// every engine was fed the same mixture. A record holds the mixture's whole mel history in
// mix.dat, and each stem's ideal mask for the last history entry only in that stem's mask file.
void Stemvolta::ExportSlices() {
    std::array<std::vector<StemvoltaDumpFftObj::Slice>, kNumStems> slices;
    // SIZE_MAX only starts the minimum; the four stems always replace it.
    size_t count = SIZE_MAX;
    for (int k = 0; k < kNumStems; ++k) {
        mDumpObjs[k]->TakeSlices(&slices[k]);
        count = std::min(count, slices[k].size());
    }

    // One append per file for the whole block: the same bytes as one append
    // per frame.
    KIT_TypedBuf<double> mixRecords;
    std::array<KIT_TypedBuf<double>, kNumStems> maskRecords;
    int64_t records = 0;
    std::vector<KIT_TypedBuf<double>> mix;
    std::array<std::vector<KIT_TypedBuf<double>>, kNumStems> masks;
    for (size_t j = 0; j < count; ++j) {
        DownsampleHistory(slices[0][j].mix, mix);
        for (int k = 0; k < kNumStems; ++k) DownsampleHistory(slices[k][j].source, masks[k]);
        // A track holding NaN or infinite samples gives frames that would
        // train the networks to NaN: they are left out and counted.
        bool finite = AllFinite(mix);
        for (int k = 0; k < kNumStems; ++k) finite = finite && AllFinite(masks[k]);
        if (!finite) {
            ++mNonFiniteFrames;
            continue;
        }
        IdealMasks(masks);
        // The pictures are written once: collecting stops there, or a long
        // export would pile up every frame.
        if (mLearnDebug && mExportCalls < kImageCall) {
            AddHistoryToSpectrogram(mLearnSpectrograms[0].get(), mix);
            for (int k = 0; k < kNumStems; ++k)
                AddHistoryToSpectrogram(mLearnSpectrograms[k + 1].get(), masks[k]);
        }
        // Each record puts kHistorySize mel frames into mix.dat and one mel frame into each mask
        // file. Left-out frames are missing from all five files alike, so the files stay aligned
        // record by record.
        for (const auto& entry : mix) mixRecords.Add(entry.Get(), entry.GetSize());
        for (int k = 0; k < kNumStems; ++k)
            if (!masks[k].empty())
                maskRecords[k].Add(masks[k].back().Get(), masks[k].back().GetSize());
        ++records;
    }
    // The files are touched only when frames were captured. The records counted here are the ones
    // written; left-out frames are not among them.
    if (count > 0 && count != SIZE_MAX) {
        mExportedFrames += records;
        DspUtils::AppendValuesFileBinFloat(LearnOutputPath("mix.dat").c_str(), mixRecords);
        for (int k = 0; k < kNumStems; ++k) {
            const std::string name = "mask" + std::to_string(k) + ".dat";
            DspUtils::AppendValuesFileBinFloat(LearnOutputPath(name.c_str()).c_str(),
                                               maskRecords[k]);
        }
    }
    // Every call is counted, with or without frames. The call that brings the count to kImageCall
    // writes the pictures, so collection runs during the first kImageCall calls, that last one
    // included.
    if (++mExportCalls == kImageCall) WriteLearnImages();
}

// Writes learn-mix.ppm and one picture per stem; spectrograms that do not exist are skipped.
void Stemvolta::WriteLearnImages() {
    if (!mLearnDebug) return;
    if (mLearnSpectrograms[0]) mLearnSpectrograms[0]->SavePPM8("learn-mix.ppm");
    for (int k = 0; k < kNumStems; ++k)
        if (mLearnSpectrograms[k + 1]) mLearnSpectrograms[k + 1]->SavePPM8(kSourceImages[k]);
}
