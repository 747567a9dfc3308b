#include "plugin/MaskPredictor.h"

#include "framework/IGraphics.h"
#include "nn/nn_parser.h"
#include "plugin/StemResampler.h"
#include "toolkit/BufReserve.h"
#include "toolkit/DspUtils.h"
#include "toolkit/DspUtilsScale.h"
#include "toolkit/DspUtilsSpectrum.h"
#include "toolkit/KIT_String.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

namespace {

const char* const kModelFileNames[MaskPredictor::kNumStems] = {
    "dnn-model-source0.model", "dnn-model-source1.model", "dnn-model-source2.model",
    "dnn-model-source3.model"};

std::error_code LoadError(nn::Model::LoadFailure failure) {
    switch (failure) {
    case nn::Model::LoadFailure::none:
        return {};
    case nn::Model::LoadFailure::open:
        return std::make_error_code(std::errc::no_such_file_or_directory);
    case nn::Model::LoadFailure::parse:
        return std::make_error_code(std::errc::bad_message);
    case nn::Model::LoadFailure::outOfMemory:
        return std::make_error_code(std::errc::not_enough_memory);
    }
    return std::make_error_code(std::errc::bad_message);
}

// Sizes a buffer to n zeros after growing it to capacity elements once, so
// that later resizes up to capacity keep its block.
void PrepareZeros(KIT_TypedBuf<double>& buf, int capacity, int n) {
    kitbuf::ReserveCapacity(buf, capacity);
    buf.Resize(n, false);
    DspUtils::FillZero(buf);
}

} // namespace

MaskPredictor::MaskPredictor(int bufferSize, IGraphics* graphics, int overlapping, int freqRes,
                             double sampleRate)
    : mBufferSize(bufferSize), mOverlapping(overlapping), mFreqRes(freqRes),
      mSampleRate(sampleRate), mHostSampleRate(sampleRate) {
    KIT_String folder;
    folder.Set("");
    if (graphics) graphics->ResourcesFolderPath(folder);
    // No folder (no context, or no marker file in it): nothing to load, and
    // no report for files that were never there to read (the training-data
    // export runs without models).
    const bool hasFolder = folder.GetLength() > 0;
    for (int k = 0; k < kNumStems; ++k) {
        // Sized to fit: a fixed buffer cut long folder paths and loaded nothing.
        mModelPaths[k] = std::string(folder.Get()) + "/" + kModelFileNames[k];
        nn::Model::LoadFailure failure = nn::Model::LoadFailure::open;
        if (hasFolder) mModels[k] = nn::Model::create(mModelPaths[k], &failure);
        mModelErrors[k] = mModels[k] ? std::error_code() : LoadError(failure);
    }

    const int half = std::max(1, bufferSize * std::max(1, freqRes) / 2);
    for (KIT_TypedBuf<double>& frame : mHistory) PrepareZeros(frame, half, bufferSize / 8);
    for (KIT_TypedBuf<double>& mask : mMasks) PrepareZeros(mask, half, half);
    PrepareZeros(mPredicted, half, half);
    PrepareZeros(mMagns, half, half);
    PrepareZeros(mWork, half, half);
    mHalfSpectrum.Resize(half, false);
    mInput.resize(static_cast<uint64_t>(kHistorySize) * (bufferSize / 8));
    // A model's first prediction sizes its working storage; done here, on
    // zeros, it leaves every frame's prediction allocation-free. The output
    // is dropped: the masks stay zero until the first frame. A model that
    // fails here, or gives too few values, would give its stem no mask.
    for (int k = 0; k < kNumStems; ++k) {
        if (!mModels[k]) continue;
        bool outOfMemory = false;
        if (!mModels[k]->predict(mInput, mOutput, mDispatcher, mScratch[k], &outOfMemory))
            mModelErrors[k] = std::make_error_code(outOfMemory ? std::errc::not_enough_memory
                                                               : std::errc::bad_message);
        else if (mOutput.size() < static_cast<size_t>(kMaskMelBins))
            mModelErrors[k] = std::make_error_code(std::errc::bad_message);
    }
    ResetResamplers();
}

MaskPredictor::~MaskPredictor() = default;

void MaskPredictor::ResetResamplers() {
    for (StreamResampler& r : mResamplers) ConfigureStemResampler(r, mHostSampleRate, kStftRate);
}

void MaskPredictor::SetHostSampleRate(double rate) {
    mHostSampleRate = rate;
    ResetResamplers();
}

int MaskPredictor::PrepareBlocks(int maxHostBlock) {
    if (maxHostBlock <= 0) return 0;
    if (mHostSampleRate == kStftRate) return maxHostBlock;
    bool ok = true;
    for (StreamResampler& r : mResamplers) ok = r.Reserve(maxHostBlock, 1) && ok;
    // Between blocks a converter keeps at most its sinc's reach: the zeros
    // in front of the stream and the look-ahead, a table length and a frame.
    const int room = ConvertedRoom(maxHostBlock + mResamplers[0].GetSincLength() + 2.0);
    if (!ok || room <= 0 || !kitbuf::ReserveCapacity(mResampled, room)) return -1;
    return std::max(room, maxHostBlock);
}

int MaskPredictor::ConvertedRoom(double hostFrames) const {
    const double room = std::ceil(hostFrames * kStftRate / mHostSampleRate) + 2;
    return room < INT_MAX ? static_cast<int>(room) : -1;
}

void MaskPredictor::Reset() {
    Reset(mBufferSize, mOverlapping, mFreqRes, mSampleRate);
    for (StreamResampler& r : mResamplers) {
        r.Reset(0.0);
        r.SetRates(mHostSampleRate, kStftRate);
    }
}

void MaskPredictor::Reset(int bufferSize, int overlapping, int freqRes, double sampleRate) {
    mBufferSize = bufferSize;
    mOverlapping = overlapping;
    mFreqRes = freqRes;
    mSampleRate = sampleRate;
}

void MaskPredictor::ProcessInputBlock(const SampleBufs& mains, const SampleCopies* sc) {
    if (mHostSampleRate != kStftRate) {
        const int channels = std::min(static_cast<int>(mains.size()), 2);
        for (int i = 0; i < channels; ++i)
            if (mains[i]) ResampleBlock(i, *mains[i]);
    }
    if (mMaskSource && !mains.empty() && mains[0]) mMaskSource->OnInputBlock(mains[0]->GetSize());
}

void MaskPredictor::ResampleBlock(int channel, KIT_TypedBuf<double>& block) {
    const int count = block.GetSize();
    // An empty block must not reach ResampleOut: fed below what the last
    // prepare granted, the resampler would pad zeros into the stream.
    if (count <= 0) return;
    StreamResampler& resampler = mResamplers[channel];
    double* input = nullptr;
    const int fed = std::min(resampler.ResamplePrepare(count, 1, &input), count);
    if (fed > 0) std::memcpy(input, block.Get(), sizeof(double) * static_cast<size_t>(fed));

    // Room for every 44100 Hz sample the buffered and new host samples cover,
    // so that nothing is left behind to pile up in the resampler.
    const int room = ConvertedRoom(static_cast<double>(resampler.GetBufferedFrames()) + fed);
    if (room < 0) return;
    mResampled.Resize(room, false);
    if (mResampled.GetSize() != room) return;
    const int produced = resampler.ResampleOut(mResampled.Get(), fed, room, 1);

    block.Resize(produced, false);
    if (block.GetSize() != produced) return;
    if (produced > 0)
        std::memcpy(block.Get(), mResampled.Get(), sizeof(double) * static_cast<size_t>(produced));
}

void MaskPredictor::DownsampleSpectrum(const KIT_TypedBuf<double>& magns,
                                       KIT_TypedBuf<double>& melFrame) {
    DspUtils::LinearToMel(melFrame, magns, kHzPerBin, 0.0);
    DspUtils::ResizeLinear(melFrame, magns.GetSize() / 4);
}

void MaskPredictor::UpsampleMask(KIT_TypedBuf<double>& mask, KIT_TypedBuf<double>& work) {
    DspUtils::ResizeLinear(mask, mask.GetSize() * 4);
    DspUtils::MelToLinear(work, mask, kHzPerBin, 0.0);
    std::swap(mask, work);
    DspUtils::ClipMin(mask, 0.0);
}

void MaskPredictor::ProcessSpectrum(const SpectrumBufs& mains, const SpectrumCopies* sc) {
    if (mains.empty() || !mains[0]) return;
    const KIT_TypedBuf<ComplexValue>& spectrum = *mains[0];
    const int half = spectrum.GetSize() / 2;
    if (half < 4) return;

    // Magnitudes of bins 0 .. half - 1 of channel 0.
    mHalfSpectrum.Resize(half, false);
    if (mHalfSpectrum.GetSize() != half) return;
    std::memcpy(mHalfSpectrum.Get(), spectrum.Get(), sizeof(ComplexValue) * half);
    DspUtils::ComplexToMagn(mMagns, mHalfSpectrum);

    // The oldest frame's buffer takes the new frame and becomes the newest.
    DownsampleSpectrum(mMagns, mHistory[mHistoryStart]);
    // The history outlives resets: a non-finite value kept here would reach
    // the networks for the next four frames after every reset.
    DspUtils::SanitizeValues(mHistory[mHistoryStart], std::numeric_limits<double>::max());
    mHistoryStart = (mHistoryStart + 1) % kHistorySize;

    FlattenHistory(mInput);
    PredictMasks();
}

void MaskPredictor::FlattenHistory(nn::Tensor& input) const {
    const int melBins = GetHistoryEntry(0).GetSize();
    input.resize(static_cast<uint64_t>(kHistorySize) * melBins);
    float* value = input.data();
    for (int age = 0; age < kHistorySize; ++age) {
        const KIT_TypedBuf<double>& frame = GetHistoryEntry(age);
        const int n = std::min(frame.GetSize(), melBins);
        for (int i = 0; i < n; ++i) *value++ = static_cast<float>(frame[i]);
        for (int i = n; i < melBins; ++i) *value++ = 0.0f;
    }
}

void MaskPredictor::PredictMasks() {
    if (mMaskSource) {
        mMaskSource->NextMelMasks(mMasks);
        for (KIT_TypedBuf<double>& mask : mMasks) ExpandMelMask(mask);
        return;
    }
    for (int k = 0; k < kNumStems; ++k) {
        PredictMask(k, mPredicted);
        CopyMask(mPredicted, k);
    }
}

void MaskPredictor::CopyMask(const KIT_TypedBuf<double>& mask, int stem) {
    KIT_TypedBuf<double>& dest = mMasks[stem];
    if (mask.GetSize() == 0) {
        ZeroMask(dest); // an empty size would free the block
        return;
    }
    // Within the block the mask was prepared with: no allocation.
    dest.Resize(mask.GetSize(), false);
    if (dest.GetSize() != mask.GetSize()) return;
    std::memcpy(dest.Get(), mask.Get(), sizeof(double) * static_cast<size_t>(mask.GetSize()));
}

void MaskPredictor::PredictMask(int stem, KIT_TypedBuf<double>& mask) {
    const nn::Model* model = mModels[stem].get();
    // A failure here is on the audio thread: no report (it would allocate and
    // write to a stream every frame); the stem's mask is zeros.
    const nn::QuietReports quiet;
    const bool ok = model && model->predict(mInput, mOutput, mDispatcher, mScratch[stem]) &&
                    mOutput.size() >= static_cast<size_t>(kMaskMelBins);
    if (!ok) {
        ZeroMask(mask);
        return;
    }
    mask.Resize(kMaskMelBins, false);
    for (int i = 0; i < kMaskMelBins; ++i) mask[i] = static_cast<double>(mOutput[i]);
    ExpandMelMask(mask);
}

void MaskPredictor::ZeroMask(KIT_TypedBuf<double>& mask) {
    // Never through an empty size: that would free the block.
    mask.Resize(kMaskMelBins * 4, false);
    DspUtils::FillZero(mask);
}

void MaskPredictor::ExpandMelMask(KIT_TypedBuf<double>& mask) {
    if (mask.GetSize() != kMaskMelBins) {
        ZeroMask(mask);
        return;
    }
    DspUtils::SanitizeValues(mask, std::numeric_limits<double>::max());
    DspUtils::ClipMin(mask, 0.0);
    UpsampleMask(mask, mWork);
}

void MaskPredictor::GetMask(int stem, KIT_TypedBuf<double>& out) const {
    assert(stem >= 0 && stem < kNumStems);
    out.CopyFrom(mMasks[stem]);
}

const KIT_TypedBuf<double>& MaskPredictor::GetHistoryEntry(int age) const {
    assert(age >= 0 && age < kHistorySize);
    return mHistory[(mHistoryStart + age) % kHistorySize];
}
