#pragma once
// A sound file read block by block, so that memory does not grow with its
// length: AudioFileReader's frames (the ones AudioFile::Load gives) split
// into channels and rounded to float.
//
// [main thread] file I/O.
#include "toolkit/AudioFileReader.h"

#include <string>
#include <vector>

class SoundFileReader {
public:
    SoundFileReader() = default;
    SoundFileReader(const SoundFileReader&) = delete;
    SoundFileReader& operator=(const SoundFileReader&) = delete;

    // False, with *error "PATH: cannot be read as a sound file", when the
    // file does not open, holds no channel or claims a rate outside 1 Hz ..
    // AudioFileReader::kMaxLoadRate.
    bool Open(const std::string& path, std::string* error);
    int Channels() const { return mReader.GetNumChannels(); }
    double Rate() const { return mReader.GetSampleRate(); }
    // The frame count the header gives; -1 when it gives none.
    long long Frames() const { return mReader.GetHeaderFrames(); }

    // Reads up to frames frames (at most kMaxBlock) into channels[0 ..
    // Channels() - 1], each at least frames long. Returns the frames read:
    // fewer than asked only at the end. As AudioFile::Load, a file cut short
    // or damaged further on ends at the last frame decoded before that; -1,
    // with *error set, when it decodes no frame although its header gives
    // some (or fails before its first). A stream whose header gives no
    // length and that ends at once is an empty sound.
    long long Read(float* const* channels, int frames, std::string* error);
    static constexpr int kMaxBlock = 65536;

private:
    AudioFileReader mReader;
    std::string mPath;
    std::vector<double> mInterleaved;
};
