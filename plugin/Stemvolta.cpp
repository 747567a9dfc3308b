#include "plugin/Stemvolta.h"

#include "framework/GUIHelper9.h"
#include "framework/IGraphics.h"
#include "framework/KIT_Mutex.h"
#include "toolkit/BufReserve.h"
#include "toolkit/DspUtilsScale.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>

namespace {

constexpr int32_t FourCharCode(const char (&code)[5]) {
    return (static_cast<int32_t>(code[0]) << 24) | (static_cast<int32_t>(code[1]) << 16) |
           (static_cast<int32_t>(code[2]) << 8) | static_cast<int32_t>(code[3]);
}

constexpr double kMinLevelDb = -120.0;
constexpr double kMaxLevelDb = 12.0;
// Largest input sample magnitude the chain takes: 120 dB above full scale,
// far beyond any real signal, and far below what would overflow the spectra
// and the networks' float inputs.
constexpr double kMaxInputLevel = 1e6;

const char* const kLevelNames[Stemvolta::kNumStems] = {"Vocal", "Bass", "Drums", "Other"};
const char* const kSensitivityNames[Stemvolta::kNumStems] = {
    "VocalSensitivity", "BassSensitivity", "DrumsSensitivity", "OtherSensitivity"};
const char* const kLevelCaptions[Stemvolta::kNumStems] = {"VOCAL", "BASS", "DRUMS", "OTHER"};

} // namespace

Stemvolta::Stemvolta(const IEffectInstanceInfo& info, const GraphicsMaker& makeGraphics)
    : IEffectAU(info, kNumParams, "1-1-0 2-2-0", 1, "QX Stemvolta", "", "Corvena", kVersion,
                FourCharCode("pqe9"), FourCharCode("CrVn"), 2048, false, false, false) {
    GUIHelper9 helper;
    FftProcessObj16::Init();
    mGains.fill(0.0);
    mThresholds.fill(1.0);
    mSoftHard = 0.0;
    // Owned here until it is attached: memory running out while the editor
    // is laid out must not leak the context.
    std::unique_ptr<IGraphics> owned(
        makeGraphics ? makeGraphics(this, kEditorWidth, kEditorHeight, 0) : nullptr);
    IGraphics* graphics = owned.get();
    AttachEditorBackground(graphics);
    InitParameters(graphics, helper);
    AddEditorControls(graphics, helper);
    AttachGraphics(graphics);
    if (GetGUI() == graphics) owned.release(); // the base owns it now
    InitProcessing(kOverlapping, kFreqRes);
    // The first block, whatever the host sets before it, finds its buffers.
    if (!PrepareBuffers(GetBlockSize())) throw std::bad_alloc();
    MakeDefaultPreset("-", 1);
    SetChannelLabels();
}

Stemvolta::GraphicsMaker Stemvolta::Adopt(IGraphics* graphics) {
    return [graphics](IEffectBase* plug, int, int, int) {
        if (graphics && !graphics->GetPlug()) graphics->SetPlug(plug);
        return graphics;
    };
}

Stemvolta::~Stemvolta() {
    // The engines call into the processors and the predictor: they go first.
    for (auto& engine : mEngines) engine.reset();
    mProcessors.clear();
    mPredictor.reset();
}

void Stemvolta::CheckModels() const {
    assert(mPredictor);
    for (int k = 0; k < kNumStems; ++k) {
        const std::error_code error = mPredictor->GetModelError(k);
        if (!error) continue;
        if (error == std::errc::not_enough_memory) throw std::bad_alloc();
        const std::string& path = mPredictor->GetModelPath(k);
        // A host learns only a status: the model's name goes to standard
        // error, next to the model engine's own report.
        std::fprintf(stderr, "QX Stemvolta does not open: the model %s %s\n", path.c_str(),
                     error == std::errc::no_such_file_or_directory ? "is missing or cannot be read"
                                                                   : "is damaged or gives no mask");
        throw std::system_error(error, "cannot load the model " + path);
    }
}

void Stemvolta::InitParameters(IGraphics* graphics, GUIHelper9& helper) {
    // 0 dB at the middle of the level knobs' travel.
    const double levelShape = DspUtils::ComputeShapeForCenter0(kMinLevelDb, kMaxLevelDb);
    for (int k = 0; k < kNumStems; ++k) {
        IParam* level = GetParam(kVocal + k);
        level->InitDouble(kLevelNames[k], 0.0, kMinLevelDb, kMaxLevelDb, 0.1, "dB", "", 1.0);
        level->SetShape(levelShape);
        CreateKnob(graphics, helper, kVocal + k, kLevelCaptions[k]);
    }
    GetParam(kSoftHard)->InitDouble("SoftHard", 0.0, 0.0, 100.0, 0.1, "%", "", 1.0);
    CreateKnob(graphics, helper, kSoftHard, "SOFT/HARD");
    for (int k = 0; k < kNumStems; ++k) {
        GetParam(kVocalSensitivity + k)
            ->InitDouble(kSensitivityNames[k], 100.0, 0.0, 100.0, 0.1, "%", "", 1.0);
        CreateKnob(graphics, helper, kVocalSensitivity + k, "SENSITIVITY");
    }
}

void Stemvolta::InitProcessing(int overlapping, int freqRes) {
    const double rate = ChainRate();
    mPredictor =
        std::make_unique<MaskPredictor>(kFftSize, GetGUI(), overlapping, freqRes, kStftRate);
    mPredictor->SetHostSampleRate(rate);

    std::vector<ProcessObj*> channels;
    for (int i = 0; i < 2; ++i) {
        auto processor = std::make_unique<StemvoltaProcessFftObj>(kFftSize, mPredictor.get());
        processor->SetHostSampleRate(rate);
        channels.push_back(processor.get());
        mProcessors.push_back(std::move(processor));
    }

    // Constructing the engine resets the processors at the STFT rate; the
    // next Reset gives them the host rate again.
    mEngines[0] = std::make_unique<FftProcessObj16>(channels, 2, 0, kFftSize, overlapping,
                                                    kStftRate, freqRes);
    FftProcessObj16& engine = *mEngines[0];
    engine.SetAnalysisWindow(-1, 1);
    engine.SetSynthesisWindow(-1, 1);
    engine.SetKeepSynthesisEnergy(-1, false);
    engine.AddMultichannelProcess(mPredictor.get());
    UpdateLatency();
}

double Stemvolta::ChainRate() const {
    const double rate = GetSampleRate();
    return rate >= kMinChainRate && rate <= kMaxChainRate ? rate : kStftRate;
}

void Stemvolta::UpdateLatency() {
    if (!mEngines[0]) return;
    const int n = static_cast<int>(std::ceil(ChainRate() / kStftRate * kFftSize));
    for (auto& engine : mEngines)
        if (engine) engine->SetLatency(n + n / 4);
    SetLatency(mEngines[0]->GetLatency());
}

void Stemvolta::Reset() {
    KIT_Mutex::ScopedLock lock(GetMutex());
    mFadeIn.Arm();
    mSilenceFed = kChainEmpty;
    for (auto& engine : mEngines)
        if (engine) engine->Reset(kFftSize, kOverlapping, kFreqRes, kStftRate);
    for (auto& processor : mProcessors)
        processor->Reset(kFftSize, kOverlapping, kFreqRes, kStftRate);
    const double rate = ChainRate();
    if (mPredictor) mPredictor->SetHostSampleRate(rate);
    // After the engine's resets, which left the processors at the STFT rate.
    for (auto& processor : mProcessors) processor->SetHostSampleRate(rate);
    UpdateLatency();
    // At the same rate nothing grows here (SetBlockSize prepared the size);
    // at a new rate the converters' room may have to.
    PrepareBuffers(GetBlockSize());
}

void Stemvolta::SetBlockSize(int blockSize) {
    KIT_Mutex::ScopedLock lock(GetMutex());
    const int previous = GetBlockSize();
    IEffectAU::SetBlockSize(blockSize);
    // A size the chain cannot hold is not taken: the previous one, which it
    // still holds, comes back, and the caller sees that the size did not
    // change.
    if (!PrepareBuffers(GetBlockSize())) IEffectAU::SetBlockSize(previous);
}

bool Stemvolta::PrepareBuffers(int blockSize) {
    if (blockSize <= 0) return true;
    // Four channel buffers, enough for two inputs and two outputs, pass
    // between the lists and the spares as the connections change: the first
    // block, and every later change of connections, finds them grown.
    try {
        for (DspUtils::ChannelList* list : {&mInputs, &mOutputs, &mStereoInputs}) list->reserve(2);
        mChannelSpares.reserve(kChannelBuffers);
        if (mStereoInputs.size() < 2) mStereoInputs.resize(2);
    } catch (const std::bad_alloc&) {
        return false;
    }
    while (mInputs.size() + mOutputs.size() + mChannelSpares.size() < kChannelBuffers)
        mChannelSpares.emplace_back(); // within the capacity: allocates nothing
    // Each step only grows room: sizes, contents and streams stay, so a
    // failure leaves the chain working at the sizes it held before.
    bool ok = true;
    for (DspUtils::ChannelList* list : {&mInputs, &mOutputs, &mStereoInputs, &mChannelSpares})
        for (KIT_TypedBuf<double>& buf : *list) ok = ok && kitbuf::ReserveCapacity(buf, blockSize);
    ok = ok && mFadeIn.Prepare(blockSize);
    if (!ok || !mEngines[0] || !mPredictor) return ok;
    const int stftBlock = mPredictor->PrepareBlocks(blockSize);
    if (stftBlock < 0) return false;
    int hostHop = kFftSize / kOverlapping;
    for (auto& processor : mProcessors) {
        const int hop = processor->PrepareHops(kFftSize / kOverlapping);
        if (hop < 0) return false;
        hostHop = std::max(hostHop, hop);
    }
    return mEngines[0]->Reserve(stftBlock, blockSize, hostHop);
}

void Stemvolta::OnParamChange(int index) {
    KIT_Mutex::ScopedLock lock(GetMutex());
    const IParam* param = GetParam(index);
    if (!param || index >= kNumUsedParams) return;
    const double value = param->Value();
    if (index <= kOther) {
        const int stem = index - kVocal;
        mGains[stem] = param->DBToAmp();
        for (auto& processor : mProcessors) processor->SetStemGain(stem, mGains[stem]);
    } else if (index <= kOtherSensitivity) {
        const int stem = index - kVocalSensitivity;
        mThresholds[stem] = value / -100.0 + 1.0;
        for (auto& processor : mProcessors) processor->SetStemThreshold(stem, mThresholds[stem]);
    } else {
        mSoftHard = value / 100.0;
        for (auto& processor : mProcessors) processor->SetSoftHard(mSoftHard);
    }
    GUIHelper9::SetParameterToGUI(this, index);
}

double Stemvolta::GetStemGain(int stem) {
    KIT_Mutex::ScopedLock lock(GetMutex());
    return mGains[stem];
}

double Stemvolta::GetStemThreshold(int stem) {
    KIT_Mutex::ScopedLock lock(GetMutex());
    return mThresholds[stem];
}

double Stemvolta::GetSoftHard() {
    KIT_Mutex::ScopedLock lock(GetMutex());
    return mSoftHard;
}

void Stemvolta::ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames) {
    UpdateTransportState();
    DetectDuplicatedSideChain(nFrames);

    DspUtils::GetPlugIOBuffers(*this, inputs, outputs, nFrames, mInputs, mScInputs, mOutputs,
                               &mChannelSpares);
    if (mInputs.empty() || mOutputs.empty() || !mEngines[0]) return;

    // A broken source upstream may hand NaN or infinite samples: they enter
    // as silence, so that no filter, history or mask in the chain keeps them.
    int sanitized = 0;
    for (KIT_TypedBuf<double>& input : mInputs)
        sanitized += DspUtils::SanitizeValues(input, kMaxInputLevel);

    // Silence bypasses the chain only once it has flushed every sound it
    // took: a short sound followed by silence must come out after the
    // latency, not stay in the chain until the next sound pushes it out. A
    // sound's last frame leaves the chain a latency plus a frame (n host
    // samples, the latency being n + n / 4) after the sound; twice the
    // latency leaves a hop for the rate converters.
    const bool inputSilent =
        DspUtils::IsAllZero(mInputs[0]) && (mInputs.size() < 2 || DspUtils::IsAllZero(mInputs[1]));
    if (inputSilent && mSilenceFed >= 2 * static_cast<int64_t>(GetLatency()) &&
        DspUtils::PlugIOAllZero(mInputs, mOutputs)) {
        if (sanitized > 0)
            DspUtils::PlugCopyOutputs(mInputs, outputs, nFrames);
        else
            DspUtils::CopyStereoBuffers(inputs, outputs, nFrames);
        return;
    }

    mFadeIn.Process(mInputs);
    const DspUtils::ChannelList* chainInputs = &mInputs;
    if (mInputs.size() == 1) {
        // Mono: the one channel is processed as both sides of a stereo pair.
        if (mStereoInputs.size() < 2) mStereoInputs.resize(2);
        const KIT_TypedBuf<double>& mono = mInputs[0];
        for (KIT_TypedBuf<double>& side : mStereoInputs) {
            side.Resize(mono.GetSize(), false);
            if (mono.GetSize() > 0 && side.GetSize() == mono.GetSize())
                std::memcpy(side.Get(), mono.Get(), sizeof(double) * mono.GetSize());
        }
        chainInputs = &mStereoInputs;
    }
    // Outputs are zeros until the latency is filled; the result is not needed.
    mEngines[0]->Process(*chainInputs, mScInputs, &mOutputs);
    mSilenceFed = inputSilent ? std::min(mSilenceFed + nFrames, kChainEmpty) : 0;
    DspUtils::PlugCopyOutputs(mOutputs, outputs, nFrames);
}
