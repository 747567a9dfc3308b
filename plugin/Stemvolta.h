#pragma once
// The Stemvolta plug-in: splits the mix into four stems (vocals, bass, drums,
// other) and re-levels them. Every host block runs through one STFT engine at
// 44100 Hz: the MaskPredictor resamples the input and computes four masks per
// frame from the left channel, two StemvoltaProcessFftObj (left, right) apply
// them with the user's levels and resample back to the host rate.
//
// Parameters 0-3: stem levels in dB (-120..12); 4-7: stem sensitivities in %
// (threshold = 1 - sensitivity / 100); 8: soft/hard blend in %; 9-12 exist for
// the host and do nothing.
//
// The host layer is the Audio Unit adapter IEffectAU; StemvoltaOfflineHost
// answers for an idle host instead, for tools and tests.
#include "framework/IEffectBase.h"
#include "platform/mac/au/IEffectAU.h"
#include "plugin/MaskPredictor.h"
#include "plugin/StemvoltaDumpFftObj.h"
#include "plugin/StemvoltaProcessFftObj.h"
#include "toolkit/DbgSpectrogram.h"
#include "toolkit/DspUtils.h"
#include "toolkit/FftProcessObj16.h"
#include "toolkit/SecureRestarter.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class GUIHelper9;

class Stemvolta : public IEffectAU {
public:
    // Makes the plug-in's graphics context for plug, width x height pixels,
    // fps redraws a second (0: the platform's rate); the plug-in owns it.
    // Null: no editor, and no resources folder to read the models from.
    using GraphicsMaker =
        std::function<IGraphics*(IEffectBase* plug, int width, int height, int fps)>;
    // A maker that hands over graphics, made before the plug-in (it takes
    // the plug-in being built when it has none); null: no context.
    static GraphicsMaker Adopt(IGraphics* graphics);
    static constexpr int kEditorWidth = 536;
    static constexpr int kEditorHeight = 315;

    enum EParams {
        kVocal = 0,
        kBass,
        kDrums,
        kOther,
        kVocalSensitivity,
        kBassSensitivity,
        kDrumsSensitivity,
        kOtherSensitivity,
        kSoftHard,
        kNumUsedParams,
        kNumParams = 13
    };
    static constexpr int kNumStems = MaskPredictor::kNumStems;
    static constexpr int kFftSize = 2048;
    static constexpr int kOverlapping = 4;
    static constexpr int kFreqRes = 1;
    static constexpr double kStftRate = MaskPredictor::kStftRate;
    // Host rates the chain runs at, in Hz: every rate the adapter accepts.
    static constexpr double kMinChainRate = kMinSampleRate;
    static constexpr double kMaxChainRate = kMaxSampleRate;
    static constexpr int32_t kVersion = 0x00050505;

    // [main thread] info: the bundle and view factory the factory names
    // (empty off-host). makeGraphics makes the editor's context (536 x 315),
    // on which the editor is laid out; the models are read from its
    // resources folder (no context: no models, so the output stays silent;
    // CheckModels tells whether they loaded).
    // Builds the parameters, the editor, the whole separation chain, the
    // one preset "-" and the bus labels.
    Stemvolta(const IEffectInstanceInfo& info, const GraphicsMaker& makeGraphics);
    ~Stemvolta() override;

    // [main thread] Throws unless every stem's model loaded and makes masks
    // (MaskPredictor::GetModelError): std::bad_alloc when memory ran out
    // while one loaded; otherwise, after a line naming the model on standard
    // error, a std::system_error with the predictor's code whose text names
    // the model's path. Without its models the plug-in would open and play
    // silence; the factory refuses such an instance with this.
    void CheckModels() const;

    // [host thread, or audio thread on transport start] under the plug-in
    // mutex: re-rates the chain to the current sample rate (see ChainRate),
    // restarts it, arms the fade-in and announces the latency. Allocates
    // while it prepares the audio path for a new block size or rate.
    void Reset() override;
    // [host or GUI thread] under the plug-in mutex: derives the stem gain,
    // threshold or blend from the parameter's value and hands it to both
    // processors. Indexes outside 0-8 do nothing.
    void OnParamChange(int index) override;
    // [audio thread] under the plug-in mutex (taken by the adapter); no
    // allocation for blocks up to the block size the chain was reset for.
    // One or two inputs and outputs. Silence (input and previous output all
    // zero) is copied through without feeding the chain once the chain holds
    // nothing but silence (twice the latency of silent input since the last
    // sound, or a reset). NaN and infinite input samples count as silence;
    // input beyond +-1e6 is clamped there.
    void ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames) override;
    void PrepareGUIResize() override {}
    // [host thread] under the plug-in mutex; allocates. The adapter's and
    // the base's buffers, then the whole audio path (see PrepareBuffers), for
    // blocks of up to blockSize samples. When some buffer cannot hold that
    // size the previous size comes back, with every buffer as it was, so
    // GetBlockSize() tells whether the size was taken.
    void SetBlockSize(int blockSize) override;

    // [host or GUI thread] under the plug-in mutex (OnParamChange writes
    // them under it): the derived values as last computed; stem 0..3.
    double GetStemGain(int stem);
    double GetStemThreshold(int stem);
    double GetSoftHard();

    // [host thread] The chain's members for tests and tools, owned by the
    // plug-in; null before the chain is built. i in 0 .. NProcessors() - 1.
    const FftProcessObj16* GetEngine() const { return mEngines[0].get(); }
    const MaskPredictor* GetPredictor() const { return mPredictor.get(); }
    int NProcessors() const { return static_cast<int>(mProcessors.size()); }
    const StemvoltaProcessFftObj* GetProcessor(int i) const { return mProcessors[i].get(); }

    // --- Training-data export (offline; nothing in the plug-in calls these) ---
    // [export thread] datasetDir: a split folder holding "Tracks.txt" (one
    // track name per line), "Mixtures/<track>/mixture.wav" and
    // "Sources/<track>/{vocals,bass,drums,other}.wav"; outputDir receives
    // "mix.dat", "mask0.dat" .. "mask3.dat", all appended. Empty or null: the
    // current folder. The progress log "dump.txt" is appended in the debug
    // folder (DumpText, see DebugDump.h), when that folder exists.
    void SetLearnFolders(const char* datasetDir, const char* outputDir);
    // Collects the exported mel frames and masks of the first 51 blocks and
    // then writes them as pictures into the debug folder, once: "learn-mix.ppm"
    // and "learn-source0.ppm" .. "learn-source3.ppm" (see DbgSpectrogram).
    void SetLearnDebug(bool on);
    // [export thread] Builds the four capture engines (they replace the
    // playback engine: the instance no longer plays) or resets them, then
    // exports the dataset. Each track needs its five files at 44100 Hz with
    // equal lengths, else it is skipped with a message on standard error and
    // in "dump.txt". Returns the number of tracks exported, -1 when
    // "Tracks.txt" cannot be read.
    int InitLearn(int overlapping, int freqRes);
    // Frames left out of the export so far because the mixture or a source
    // held NaN or infinite samples there (each also noted in "dump.txt").
    int64_t GetNonFiniteFramesLeftOut() const { return mNonFiniteFrames; }
    // Frames handed to the output files so far: each file should then hold
    // this many records (mix.dat 4 x 256 floats, each mask 256 floats). The
    // appends report no failed write; a file that holds fewer lost some.
    int64_t GetExportedFrames() const { return mExportedFrames; }

    // Four stems' mask sets (per stem a list of buffers, entry e of one stem
    // matching entry e of the others): in place, each value position scaled
    // so that the four stems sum to 1 there, where that sum exceeds 1e-10 in
    // magnitude; positions beyond the shortest stem's lists or buffers stay.
    static void NormalizeMaskSets(std::array<std::vector<KIT_TypedBuf<double>>, kNumStems>& sets);
    // In place: each of the four buffers divided by the sum of its own
    // values, where that sum exceeds 1e-10 in magnitude.
    static void NormalizeMasks(std::array<KIT_TypedBuf<double>, kNumStems>& masks);
    // The export writes the mix history and the four masks of every frame.
    static bool ExportsMixHistory() { return true; }
    static bool ExportsMasks() { return true; }

private:
    // Parameters 0 to 8, each followed by its knob when there is an editor:
    // the levels, the soft/hard blend, then the sensitivities.
    void InitParameters(IGraphics* graphics, GUIHelper9& helper);
    // The editor's background, then (after the knobs) its version, logo,
    // name and help button, all attached in layer order.
    static void AttachEditorBackground(IGraphics* graphics);
    void AddEditorControls(IGraphics* graphics, GUIHelper9& helper);
    // The knob of parameter index (large: a level knob) with its caption,
    // text field and read-out.
    void CreateKnob(IGraphics* graphics, GUIHelper9& helper, int index, const char* caption);
    // Builds the predictor, the two processors and engine 0.
    void InitProcessing(int overlapping, int freqRes);
    // Engine and host latency: n + n / 4 with n = ceil(ChainRate() / 44100 *
    // 2048).
    void UpdateLatency();
    // The host rate the chain runs at: the sample rate, or 44100 Hz when it
    // is outside kMinChainRate .. kMaxChainRate (or not a number), which no
    // host uses and which would size the chain's buffers from nonsense.
    double ChainRate() const;
    // Prepares the audio path at the current rate for host blocks of up to
    // blockSize samples, whatever channels the host connects: channel
    // buffers, fade-in window, the predictor's and processors' rate
    // conversion, the engine's FIFOs. Allocates. False when some of that
    // room could not be allocated; it only ever grows room, so the path
    // still works for the sizes it was prepared for before.
    bool PrepareBuffers(int blockSize);

    // Only engine 0 plays; the others belong to the training-data export.
    std::array<std::unique_ptr<FftProcessObj16>, 4> mEngines;
    std::vector<std::unique_ptr<StemvoltaProcessFftObj>> mProcessors;
    std::unique_ptr<MaskPredictor> mPredictor;
    std::array<double, kNumStems> mGains{};
    std::array<double, kNumStems> mThresholds{};
    double mSoftHard = 0.0;
    SecureRestarter mFadeIn;
    // Host samples of silent input the chain has taken since it last took
    // sound; kChainEmpty after a reset.
    static constexpr int64_t kChainEmpty = INT64_MAX / 2;
    int64_t mSilenceFed = kChainEmpty;

    // Audio path storage, reused every block.
    DspUtils::ChannelList mInputs;
    DspUtils::ChannelList mScInputs;
    DspUtils::ChannelList mOutputs;
    DspUtils::ChannelList mStereoInputs; // a mono input twice
    // Channel buffers the lists above take and drop as connections change
    // (GetPlugIOBuffers); with mInputs and mOutputs they make four.
    static constexpr size_t kChannelBuffers = 4;
    DspUtils::ChannelList mChannelSpares;

    // Training-data export (see InitLearn).
    int DumpDataset();
    // Channel 0 of the track's five files into the mix and source buffers;
    // false, with reason set, when one is unreadable or they differ in rate
    // or length.
    bool ReadTrack(const std::string& mixPath, const std::string (&sourcePaths)[kNumStems],
                   std::string* reason);
    void ProcessTrack();
    void ConsumeTrackSamples(int n);
    void ExportSlices();
    void WriteLearnImages();
    std::string LearnOutputPath(const char* name) const;
    // Every entry of a spectrum history to its mel frame.
    static void DownsampleHistory(const std::vector<KIT_TypedBuf<double>>& history,
                                  std::vector<KIT_TypedBuf<double>>& mel);
    // Every entry of a history, oldest first, as a column of spectrogram
    // (nothing when it is null).
    static void AddHistoryToSpectrogram(DbgSpectrogram* spectrogram,
                                        const std::vector<KIT_TypedBuf<double>>& history);
    // In place: per entry and bin, 1 for the stem with the largest value (ties
    // to the lower stem), 0 for the others.
    static void IdealMasks(std::array<std::vector<KIT_TypedBuf<double>>, kNumStems>& sources);

    std::array<std::unique_ptr<StemvoltaDumpFftObj>, kNumStems> mDumpObjs;
    KIT_TypedBuf<double> mLearnMix;
    std::array<KIT_TypedBuf<double>, kNumStems> mLearnSources;
    int mLearnPos = 0; // samples of the track already exported
    FftProcessObj16::Buffers mLearnIn;
    FftProcessObj16::Buffers mLearnSc;
    bool mLearnDebug = false;
    // mix, then the four stems
    std::array<std::unique_ptr<DbgSpectrogram>, kNumStems + 1> mLearnSpectrograms;
    std::string mLearnDatasetDir;
    std::string mLearnOutputDir;
    int mExportCalls = 0;
    int64_t mNonFiniteFrames = 0;
    int64_t mExportedFrames = 0;
};
