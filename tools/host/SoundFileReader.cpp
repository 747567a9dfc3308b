/*
 * Reads a sound file in blocks of at most kMaxBlock frames: each Read fetches interleaved doubles
 * from the reader into one reused buffer, then splits them into per-channel float arrays.
 */
#include "tools/host/SoundFileReader.h"

#include <algorithm>

bool SoundFileReader::Open(const std::string& path, std::string* error) {
    mPath = path;
    if (!mReader.Open(path.c_str())) {
        *error = path + ": cannot be read as a sound file";
        return false;
    }
    return true;
}

long long SoundFileReader::Read(float* const* channels, int frames, std::string* error) {
    frames = std::min(frames, kMaxBlock);
    const size_t count = static_cast<size_t>(Channels());
    mInterleaved.resize(static_cast<size_t>(std::max(frames, 0)) * count);
    const long long got = mReader.Read(mInterleaved.data(), frames);
    if (got < 0) {
        *error = mPath + ": cannot be read as a sound file";
        return -1;
    }
    for (size_t c = 0; c < count; ++c)
        for (long long i = 0; i < got; ++i)
            channels[c][i] = static_cast<float>(mInterleaved[static_cast<size_t>(i) * count + c]);
    return got;
}
