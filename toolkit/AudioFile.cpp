#include "toolkit/AudioFile.h"

#include "toolkit/AudioFileReader.h"
#include "toolkit/DspUtilsAnalysis.h"
#include "toolkit/Resampler2.h"

#include <sndfile.h>

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

namespace {

// Grows buf by n samples without shrinking; false when memory ran out.
bool Grow(KIT_TypedBuf<double>& buf, int n) {
    const int64_t want = static_cast<int64_t>(buf.GetSize()) + n;
    buf.Resize(want, true);
    return buf.GetSize() == want;
}

} // namespace

int AudioFile::FormatForPath(const char* path) {
    if (!path) return 0;
    // The file name's extension: a dot in a folder's name is none. Any case
    // ("x.WAV", "x.Flac"), as names from other systems come.
    const char* ext = DspUtils::GetFileExtension(DspUtils::GetFileName(path));
    if (!ext) ext = "wav";
    if (strcasecmp(ext, "wav") == 0) return kFormatWavFloat;
    if (strcasecmp(ext, "aif") == 0 || strcasecmp(ext, "aiff") == 0) return kFormatAiffFloat;
    if (strcasecmp(ext, "flac") == 0) return kFormatFlac24;
    return 0; // libsndfile refuses to open a file of format 0
}

// libsndfile's own float-to-integer scaling (full scale minus one) does not
// match its integer-to-float reading, which would leave 1.5 steps of error.
double AudioFile::IntegerFullScale(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
        return 128.0;
    case SF_FORMAT_PCM_16:
        return 32768.0;
    case SF_FORMAT_PCM_24:
        return 8388608.0;
    case SF_FORMAT_PCM_32:
        return 2147483648.0;
    default:
        return 0.0;
    }
}

AudioFile::AudioFile(int numChannels, int format, ChannelList* channels, double sampleRate)
    : mNumChannels(std::max(0, numChannels)), mSampleRate(sampleRate), mFormat(format),
      mChannels(channels ? channels : new ChannelList), mBorrowed(channels != nullptr) {
    mChannels->resize(static_cast<size_t>(mNumChannels));
}

AudioFile::~AudioFile() {
    if (!mBorrowed) delete mChannels;
}

std::unique_ptr<AudioFile> AudioFile::Load(const char* path, ChannelList* channels) {
    AudioFileReader reader;
    if (!reader.Open(path)) return nullptr;
    const int numChannels = reader.GetNumChannels();
    std::unique_ptr<AudioFile> sound(
        new AudioFile(numChannels, reader.GetFormat(), channels, reader.GetSampleRate()));
    // 4096 interleaved samples per read.
    const int blockFrames = std::max(1, 4096 / numChannels);
    std::vector<double> block(static_cast<size_t>(blockFrames) * numChannels);
    ChannelList& list = *sound->mChannels;
    for (;;) {
        const int64_t got = reader.Read(block.data(), blockFrames);
        if (got < 0) return nullptr;
        const int frames = static_cast<int>(got);
        for (int c = 0; c < numChannels; c++) {
            KIT_TypedBuf<double>& buf = list[static_cast<size_t>(c)];
            const int start = buf.GetSize();
            if (!Grow(buf, frames)) return nullptr;
            double* dst = buf.Get() + start;
            for (int i = 0; i < frames; i++)
                dst[i] = block[static_cast<size_t>(i) * numChannels + c];
        }
        if (got < blockFrames) break; // the end of the sound
    }
    return sound;
}

float AudioFile::SetUpWrite(SNDFILE* file, int format) {
    const double fullScale = IntegerFullScale(format);
    if (fullScale <= 0.0) return 1.0f;
    // Integer formats take samples scaled to their full scale, clipped rather
    // than wrapped when they are out of range.
    sf_command(file, SFC_SET_NORM_FLOAT, nullptr, SF_FALSE);
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    return static_cast<float>(fullScale);
}

bool AudioFile::FinishWrite(SNDFILE* file, const char* path, int64_t frames, int* errnum) {
    if (frames == 0) sf_command(file, SFC_UPDATE_HEADER_NOW, nullptr, 0);
    errno = 0;
    bool whole = sf_close(file) == 0;
    // The close's own failure, or the one it kept to itself.
    const int closeErrno = errno;
    struct stat st;
    if (whole && path && ::stat(path, &st) == 0 && S_ISREG(st.st_mode)) {
        SF_INFO info = {};
        SNDFILE* back = sf_open(path, SFM_READ, &info);
        const bool countKnown = info.frames != SF_COUNT_MAX;
        whole = back && info.channels > 0 && (countKnown ? info.frames == frames : frames == 0);
        int64_t decoded = 0;
        if (whole) {
            std::vector<float> block(4096 * static_cast<size_t>(info.channels));
            // Stops past frames too: a decoder that skips damage never
            // makes up the count.
            for (sf_count_t got = 1; got > 0 && decoded <= frames;) {
                got = sf_readf_float(back, block.data(), 4096);
                if (sf_error(back) != SF_ERR_NO_ERROR) got = 0;
                decoded += std::max<sf_count_t>(got, 0);
            }
            whole = decoded == frames;
        }
        if (back) sf_close(back);
    }
    if (!whole && errnum) *errnum = closeErrno != 0 ? closeErrno : EIO;
    return whole;
}

bool AudioFile::Save(const char* path) const {
    // A rate the file header cannot hold is refused rather than converted.
    if (!path || !(mSampleRate >= 1.0 && mSampleRate < static_cast<double>(INT_MAX) + 1.0))
        return false;
    const ChannelList& list = *mChannels;
    const int frames = list.empty() ? 0 : list[0].GetSize();

    SF_INFO info;
    std::memset(&info, 0, sizeof(info));
    info.frames = frames;
    info.samplerate = static_cast<int>(mSampleRate);
    info.channels = mNumChannels;
    info.format = mFormat != kFormatFromExtension ? mFormat : FormatForPath(path);
    SNDFILE* file = sf_open(path, SFM_WRITE, &info);
    if (!file) return false;

    bool ok = true;
    if (!list.empty() && frames > 0) {
        const size_t numChannels = static_cast<size_t>(mNumChannels);
        const size_t count = static_cast<size_t>(frames) * numChannels;
        std::vector<float> interleaved(count, 0.0f);
        const float scale = SetUpWrite(file, info.format);
        // Channels shorter than the first, and channels missing from a
        // borrowed list its owner shrank, are padded with the zeros above.
        for (size_t c = 0; c < std::min(numChannels, list.size()); c++) {
            const KIT_TypedBuf<double>& buf = list[c];
            const int n = std::min(frames, buf.GetSize());
            const double* src = buf.Get();
            for (int i = 0; i < n; i++)
                interleaved[static_cast<size_t>(i) * numChannels + c] =
                    static_cast<float>(src[i]) * scale;
        }
        errno = 0;
        const sf_count_t written =
            sf_write_float(file, interleaved.data(), static_cast<sf_count_t>(count));
        ok = written == static_cast<sf_count_t>(count);
    }
    const int writeErrno = ok ? 0 : errno;
    int closeErrno = 0;
    const bool whole = FinishWrite(file, path, frames, &closeErrno);
    if (ok && whole) return true;
    errno = writeErrno != 0 ? writeErrno : closeErrno != 0 ? closeErrno : EIO;
    return false;
}

bool AudioFile::Resample(double newRate) {
    if (newRate == mSampleRate) return true;
    Resampler2 resampler(mSampleRate, newRate);
    // Convert everything first: a failure halfway must not leave channels at
    // two different rates.
    ChannelList converted(mChannels->size());
    for (size_t i = 0; i < converted.size(); ++i)
        if (!resampler.Resample((*mChannels)[i], converted[i])) return false;
    for (size_t i = 0; i < converted.size(); ++i) (*mChannels)[i] = std::move(converted[i]);
    mSampleRate = newRate;
    return true;
}

bool AudioFile::Resample2(double newRate) {
    return Resample(newRate);
}

bool AudioFile::HasChannel(int index) const {
    return index >= 0 && index < mNumChannels && static_cast<size_t>(index) < mChannels->size();
}

void AudioFile::GetChannel(int index, KIT_TypedBuf<double>** out) {
    if (!out || !HasChannel(index)) return;
    *out = &(*mChannels)[static_cast<size_t>(index)];
}

void AudioFile::SetChannel(int index, const KIT_TypedBuf<double>& buffer, int length) {
    if (!HasChannel(index)) return;
    KIT_TypedBuf<double>& dst = (*mChannels)[static_cast<size_t>(index)];
    if (&dst != &buffer) dst.CopyFrom(buffer);
    if (length > 0) DspUtils::ResizeFillZeros(dst, length);
}
