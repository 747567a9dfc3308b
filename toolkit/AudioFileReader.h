#pragma once
// A sound file read through libsndfile in blocks of interleaved frames, so
// that memory does not grow with its length. Every reader of sound files goes
// through it: it decides which files open, where a damaged file ends and
// which files are refused. Offline tool code: file I/O and allocation.
#include <sndfile.h>

#include <cstdint>
#include <string>
#include <vector>

class AudioFileReader {
public:
    AudioFileReader() = default;
    ~AudioFileReader();
    AudioFileReader(const AudioFileReader&) = delete;
    AudioFileReader& operator=(const AudioFileReader&) = delete;

    // Highest rate a file may claim, in Hz: far above any sound file's, so a
    // header claiming more is corrupt.
    static constexpr int kMaxLoadRate = 10000000;

    // Opens path, closing any file opened before. False, nothing open, when
    // path is null, the file does not open, holds no channel or claims a rate
    // outside 1 Hz .. kMaxLoadRate.
    bool Open(const char* path);
    // The open file's channel count, rate in Hz and libsndfile format code;
    // 0 while none is open.
    int GetNumChannels() const { return mInfo.channels; }
    int GetSampleRate() const { return mInfo.samplerate; }
    int GetFormat() const { return mInfo.format; }
    // The frame count the header gives; -1 when it gives none (a stream of
    // unknown length).
    int64_t GetHeaderFrames() const;

    // Reads up to maxFrames frames into interleaved (room for maxFrames *
    // GetNumChannels() samples): libsndfile's normalised doubles, integer
    // formats scaled to [-1, 1). Returns the frames read, fewer than asked
    // only at the end of the sound. The sound ends at the end of the data or
    // at the first read error, before the frame whose decoding failed: a
    // decoder that skips damage goes on with later frames, which are not the
    // ones that follow. A FLAC stream of unknown length (written to a pipe)
    // reports such an error past its last frame and is read whole. Blocks
    // are of a fixed size, so the frames do not depend on how much each call
    // asks. -1 when the file is refused: it decodes no frame although its
    // header gives some, or fails before its first frame (a stream of
    // unknown length that ends at once is an empty sound); also -1 when
    // nothing is open or maxFrames is negative.
    int64_t Read(double* interleaved, int64_t maxFrames);

private:
    // Decodes the next block into mBlock; false at the end of the sound.
    bool Decode();
    // How many of the blockFrames frames in mBlock, whose decoding reported
    // an error, came before the failure: the file decoded again by a second
    // handle, in the same blocks up to mBlock, then one frame per call up to
    // the first call that fails or gives a frame other than mBlock's. 0 when
    // the file is not a regular one (a pipe is read once) or no longer opens
    // or decodes as it did.
    int64_t FramesBeforeFailure(int64_t blockFrames) const;

    SNDFILE* mFile = nullptr;
    SF_INFO mInfo = {};
    std::string mPath;          // the open file's, to decode it again
    std::vector<double> mBlock; // interleaved frames decoded, not yet read
    int64_t mBlockFrames = 0;   // frames in mBlock
    int64_t mBlockPos = 0;      // frames of mBlock already read
    int64_t mDecoded = 0;       // frames Decode took since Open, the last block's too
    bool mEnded = false;        // no frame follows mBlock
    bool mBroken = false;       // a read failed: the sound ended there
};
