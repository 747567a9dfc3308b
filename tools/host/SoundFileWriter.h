#pragma once
// A sound file written block by block, byte for byte as AudioFile::Save
// writes the whole sound: 32-bit floats, or for FLAC 24-bit integers
// scaled to full scale and clipped.
//
// [main thread] file I/O.
#include <sndfile.h>

#include <cstdint>
#include <string>
#include <vector>

class SoundFileWriter {
public:
    SoundFileWriter() = default;
    // Closes the file (its header may then be unfinished: see Close).
    ~SoundFileWriter();
    SoundFileWriter(const SoundFileWriter&) = delete;
    SoundFileWriter& operator=(const SoundFileWriter&) = delete;

    // Creates or truncates path as format (AudioFile's codes) of channels
    // channels at rate Hz (1 .. INT_MAX). False, with *error "PATH: cannot
    // be written (reason)", when it does not open; Write and Close report
    // alike.
    bool Open(const std::string& path, int format, int channels, double rate, std::string* error);
    // Appends frames frames of channels[0 .. channels - 1]. False, with
    // *error set, when fewer were written (a full disk).
    bool Write(const float* const* channels, int frames, std::string* error);
    // Finishes the header and closes the file; false, with *error set, when
    // that fails or the file did not come out whole (AudioFile::FinishWrite:
    // it is read back and must give every frame written).
    bool Close(std::string* error);

private:
    SNDFILE* mFile = nullptr;
    std::string mPath;
    int mChannels = 0;
    int64_t mFrames = 0; // written so far
    float mScale = 1.0f;
    std::vector<float> mInterleaved;
};
