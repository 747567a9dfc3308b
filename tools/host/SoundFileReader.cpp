#include "tools/host/SoundFileReader.h"

#include "toolkit/AudioFile.h"

#include <algorithm>

SoundFileReader::~SoundFileReader() {
    if (mFile) sf_close(mFile);
}

bool SoundFileReader::Open(const std::string& path, std::string* error) {
    mPath = path;
    mRead = 0;
    mBroken = false;
    mInfo = SF_INFO();
    mFile = sf_open(path.c_str(), SFM_READ, &mInfo);
    if (!mFile || mInfo.channels <= 0 || mInfo.samplerate < 1 ||
        mInfo.samplerate > AudioFile::kMaxLoadRate) {
        if (mFile) sf_close(mFile);
        mFile = nullptr;
        mInfo = SF_INFO();
        *error = path + ": cannot be read as a sound file";
        return false;
    }
    return true;
}

long long SoundFileReader::Frames() const {
    return mInfo.frames == SF_COUNT_MAX ? -1 : static_cast<long long>(mInfo.frames);
}

long long SoundFileReader::Read(float* const* channels, int frames, std::string* error) {
    frames = std::min(frames, kMaxBlock);
    if (!mFile || frames < 0) {
        *error = mPath + ": cannot be read as a sound file";
        return -1;
    }
    const size_t count = static_cast<size_t>(mInfo.channels);
    mInterleaved.resize(static_cast<size_t>(frames) * count);
    // After a read error the sound ends where it broke.
    sf_count_t got =
        frames > 0 && !mBroken ? sf_readf_double(mFile, mInterleaved.data(), frames) : 0;
    if (got < 0) got = 0;
    if (sf_error(mFile) != SF_ERR_NO_ERROR) mBroken = true;
    for (size_t c = 0; c < count; ++c)
        for (sf_count_t i = 0; i < got; ++i)
            channels[c][i] = static_cast<float>(mInterleaved[static_cast<size_t>(i) * count + c]);
    mRead += got;
    // A stream of unknown length (Frames() -1) that ends at once is an empty
    // sound.
    if (mRead == 0 && got < frames && (Frames() > 0 || mBroken)) {
        *error = mPath + ": cannot be read as a sound file";
        return -1;
    }
    return got;
}
