/*
 * Writes a sound file through libsndfile block by block. Open checks the rate and channel count
 * and sets up the format. Each Write interleaves the channel arrays, scaled by the format's
 * factor, into one reused buffer and adds to the frame count. Close hands the handle and that
 * count to AudioFile::FinishWrite.
 */
#include "tools/host/SoundFileWriter.h"

#include "toolkit/AudioFile.h"
#include "tools/host/OutputFile.h"

#include <cerrno>
#include <climits>

SoundFileWriter::~SoundFileWriter() {
    if (mFile) sf_close(mFile);
}

bool SoundFileWriter::Open(const std::string& path, int format, int channels, double rate,
                           std::string* error) {
    mPath = path;
    mChannels = channels;
    mFrames = 0;
    // The upper bound keeps the cast to int below from overflowing, and a NaN rate fails both
    // comparisons and is refused.
    if (!(rate >= 1.0 && rate < static_cast<double>(INT_MAX) + 1.0) || channels < 1) {
        *error = OutputFile::CannotWrite(path, 0);
        return false;
    }
    SF_INFO info = {};
    info.samplerate = static_cast<int>(rate);
    info.channels = channels;
    info.format = format;
    errno = 0;
    mFile = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!mFile) {
        *error = OutputFile::CannotWrite(path, errno);
        return false;
    }
    mScale = AudioFile::SetUpWrite(mFile, format);
    return true;
}

bool SoundFileWriter::Write(const float* const* channels, int frames, std::string* error) {
    if (!mFile || frames < 0) {
        *error = OutputFile::CannotWrite(mPath, 0);
        return false;
    }
    if (frames == 0) return true;
    const size_t count = static_cast<size_t>(mChannels);
    mInterleaved.resize(static_cast<size_t>(frames) * count);
    for (size_t c = 0; c < count; ++c)
        for (int i = 0; i < frames; ++i)
            mInterleaved[static_cast<size_t>(i) * count + c] = channels[c][i] * mScale;
    errno = 0;
    const sf_count_t total = static_cast<sf_count_t>(mInterleaved.size());
    // sf_write_float counts samples, not frames, so any short write of the block is reported as a
    // failure.
    if (sf_write_float(mFile, mInterleaved.data(), total) != total) {
        *error = OutputFile::CannotWrite(mPath, errno);
        return false;
    }
    mFrames += frames;
    return true;
}

bool SoundFileWriter::Close(std::string* error) {
    if (!mFile) {
        *error = OutputFile::CannotWrite(mPath, 0);
        return false;
    }
    // mFile is cleared before finishing, so neither the destructor nor a second Close touches the
    // handle again, even when finishing fails.
    SNDFILE* file = mFile;
    mFile = nullptr;
    int errnum = 0;
    if (!AudioFile::FinishWrite(file, mPath.c_str(), mFrames, &errnum)) {
        *error = OutputFile::CannotWrite(mPath, errnum);
        return false;
    }
    return true;
}
