#include "toolkit/AudioFileReader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

namespace {

// Samples decoded per libsndfile call. A fixed block makes the frames read
// the same whatever the callers ask for, a damaged file included.
constexpr int kBlockSamples = 4096;

} // namespace

AudioFileReader::~AudioFileReader() {
    if (mFile) sf_close(mFile);
}

bool AudioFileReader::Open(const char* path) {
    if (mFile) sf_close(mFile);
    mFile = nullptr;
    mInfo = SF_INFO();
    mPath.clear();
    mBlockFrames = mBlockPos = mDecoded = 0;
    mEnded = mBroken = false;
    if (!path) return false;
    SF_INFO info = {};
    SNDFILE* file = sf_open(path, SFM_READ, &info);
    if (!file) return false;
    if (info.channels <= 0 || info.samplerate < 1 || info.samplerate > kMaxLoadRate) {
        sf_close(file);
        return false;
    }
    mFile = file;
    mInfo = info;
    mPath = path;
    const int blockFrames = std::max(1, kBlockSamples / info.channels);
    mBlock.resize(static_cast<size_t>(blockFrames) * static_cast<size_t>(info.channels));
    return true;
}

int64_t AudioFileReader::GetHeaderFrames() const {
    return mInfo.frames == SF_COUNT_MAX ? -1 : static_cast<int64_t>(mInfo.frames);
}

bool AudioFileReader::Decode() {
    if (mEnded) return false;
    const int64_t capacity = static_cast<int64_t>(mBlock.size()) / mInfo.channels;
    sf_count_t got = sf_readf_double(mFile, mBlock.data(), capacity);
    // libsndfile clears the error state at each read, so this is this
    // block's. Only the frames decoded before the failure are the sound's.
    if (sf_error(mFile) != SF_ERR_NO_ERROR) {
        mBroken = mEnded = true;
        got = got > 0 ? FramesBeforeFailure(got) : 0;
    }
    if (got <= 0) {
        mEnded = true;
        return false;
    }
    mBlockFrames = got;
    mBlockPos = 0;
    mDecoded += got;
    return true;
}

int64_t AudioFileReader::FramesBeforeFailure(int64_t blockFrames) const {
    // A pipe or device is not read again: its data is gone, and opening a
    // pipe would wait for a writer.
    struct stat st;
    if (::stat(mPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    SF_INFO info = {};
    SNDFILE* file = sf_open(mPath.c_str(), SFM_READ, &info);
    if (!file) return 0;
    const size_t channels = static_cast<size_t>(mInfo.channels);
    int64_t good = 0;
    if (info.channels == mInfo.channels && info.samplerate == mInfo.samplerate &&
        info.format == mInfo.format) {
        // The same blocks as the first decoder up to this one: they
        // decoded without failure there.
        std::vector<double> scratch(mBlock.size());
        const int64_t capacity = static_cast<int64_t>(mBlock.size() / channels);
        int64_t skipped = 0;
        while (skipped < mDecoded) {
            const sf_count_t want = std::min(capacity, mDecoded - skipped);
            const sf_count_t got = sf_readf_double(file, scratch.data(), want);
            if (got != want || sf_error(file) != SF_ERR_NO_ERROR) break;
            skipped += got;
        }
        // Then one frame per call: the first call that fails may give a
        // frame from after damage the decoder skipped, the calls before
        // it gave frames decoded before the failure.
        if (skipped == mDecoded) {
            while (good < blockFrames && sf_readf_double(file, scratch.data(), 1) == 1 &&
                   sf_error(file) == SF_ERR_NO_ERROR &&
                   std::memcmp(scratch.data(), mBlock.data() + static_cast<size_t>(good) * channels,
                               channels * sizeof(double)) == 0)
                ++good;
        }
    }
    sf_close(file);
    return good;
}

int64_t AudioFileReader::Read(double* interleaved, int64_t maxFrames) {
    if (!mFile || maxFrames < 0 || (maxFrames > 0 && !interleaved)) return -1;
    const size_t channels = static_cast<size_t>(mInfo.channels);
    int64_t done = 0;
    while (done < maxFrames && (mBlockPos < mBlockFrames || Decode())) {
        const int64_t n = std::min(maxFrames - done, mBlockFrames - mBlockPos);
        std::copy_n(mBlock.data() + static_cast<size_t>(mBlockPos) * channels,
                    static_cast<size_t>(n) * channels,
                    interleaved + static_cast<size_t>(done) * channels);
        mBlockPos += n;
        done += n;
    }
    // A file that gives no frame is refused when its header claims some or
    // it failed; a stream of unknown length (SF_COUNT_MAX) that ends at once
    // is an empty sound. At the end of the sound every frame decoded has been
    // read, so none decoded is none read.
    const bool claimsFrames = mInfo.frames != 0 && mInfo.frames != SF_COUNT_MAX;
    if (mDecoded == 0 && done < maxFrames && (claimsFrames || mBroken)) return -1;
    return done;
}
