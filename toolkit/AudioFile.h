#pragma once
// A multichannel sound held in memory as one buffer of 64-bit samples per
// channel, read from and written to sound files through libsndfile. Offline
// tool code only: every member may allocate and do file I/O.
#include "toolkit/KIT_TypedBuf.h"

#include <cstdint>
#include <memory>
#include <vector>

// libsndfile's handle, as its header declares it.
typedef struct sf_private_tag SNDFILE;

class AudioFile {
public:
    using ChannelList = std::vector<KIT_TypedBuf<double>>;

    // libsndfile format codes chosen by Save from the path's extension.
    static constexpr int kFormatWavFloat = 0x10006;  // WAV, 32-bit float
    static constexpr int kFormatAiffFloat = 0x20006; // AIFF, 32-bit float
    static constexpr int kFormatFlac24 = 0x170003;   // FLAC, 24-bit
    static constexpr int kFormatFromExtension = -1;
    // The format Save picks for the extension of path's file name ("wav" or
    // none, "aif" or "aiff", "flac", in any case); 0 for any other extension
    // or a null path.
    static int FormatForPath(const char* path);
    // The extensions FormatForPath knows, as a tool lists them to its user.
    static constexpr const char* kWritableExtensions =
        ".wav (or no extension), .aif, .aiff or .flac";
    // Full scale of a format's integer samples, as Save writes them (FLAC:
    // 2^23); 0 for float and other codings.
    static double IntegerFullScale(int format);
    // Sets up file, just opened for writing as format, to take samples as
    // Save writes them, and returns the factor to multiply libsndfile's
    // normalised samples by before sf_write_float: an integer format's full
    // scale, with libsndfile's own scaling off and out-of-range samples
    // clipped rather than wrapped; 1 for float formats (nothing set).
    static float SetUpWrite(SNDFILE* file, int format);
    // Closes file, opened for writing at path and given frames frames, and
    // confirms the file is whole: true only when the close succeeded and a
    // regular file read back gives frames in its header (an empty sound: 0
    // or no count) and decodes exactly that many. libsndfile's FLAC writer
    // keeps the last frames and the header until the close and does not
    // report a write that fails there; the read-back finds such a file.
    // An empty FLAC gets its header here (the writer writes nothing until
    // its first frames). A path that is not a regular file (a device or a
    // pipe written as a stream) cannot be read back: the close decides.
    // On false *errnum (may be null) is the failed write's errno, EIO when
    // none was left. file is closed in every case.
    static bool FinishWrite(SNDFILE* file, const char* path, int64_t frames, int* errnum);

    // channels: the caller's list, borrowed (it must outlive this object), or
    // null for a list of our own. The list is resized to numChannels (negative
    // counts as 0); channels it gains are empty. sampleRate in Hz.
    AudioFile(int numChannels, int format, ChannelList* channels, double sampleRate);
    virtual ~AudioFile();
    AudioFile(const AudioFile&) = delete;
    AudioFile& operator=(const AudioFile&) = delete;

    // Reads a sound file. The object takes the file's channel count, format
    // and rate; its samples are appended to the channels of `channels`
    // (borrowed as in the constructor) or of a list of its own. Samples are
    // libsndfile's normalised doubles (integer formats scaled to [-1, 1)).
    // The frames are AudioFileReader's: reading stops at the end of the data
    // or at the first read error, so a file cut short or damaged further on
    // loads the frames decoded before that, every channel that many (fewer
    // than its header gives). Null when the file cannot be opened, holds no
    // channel, claims a rate outside 1 Hz .. AudioFileReader::kMaxLoadRate
    // (10 MHz), decodes no frame
    // although its header gives some (or fails before its first), or when
    // memory runs out.
    static std::unique_ptr<AudioFile> Load(const char* path, ChannelList* channels = nullptr);

    // Writes every channel as 32-bit floats (FLAC: 24-bit integers) over the
    // first channel's length; a shorter channel is padded with zeros. The
    // format comes from the path's extension ("wav" or none, "aif"/"aiff",
    // "flac") unless a format other than kFormatFromExtension was given.
    // False when the file cannot be opened (an unknown extension included),
    // when the path is null, when the rate is not from 1 Hz to INT_MAX Hz or
    // when the file did not come out whole (FinishWrite); errno then tells
    // why when a write failed.
    bool Save(const char* path) const;

    // Converts every channel from the current rate to newRate (Hz) with the
    // one-shot converter of Resampler2 and takes that rate; nothing when the
    // rates are equal. False, nothing changed, when either rate is not a
    // usable one (see Resampler2::Resample) or memory runs out.
    bool Resample(double newRate);
    // The same conversion through Resampler2::Resample2.
    bool Resample2(double newRate);

    int GetNumChannels() const { return mNumChannels; }
    double GetSampleRate() const { return mSampleRate; }
    int GetFormat() const { return mFormat; }

    // *out becomes that channel's buffer (owned by the list) when index is a
    // valid channel; *out is left as it was otherwise.
    void GetChannel(int index, KIT_TypedBuf<double>** out);
    // Channel index becomes a copy of buffer; with length > 0 it is then cut
    // or zero-extended to length samples. Nothing for an invalid index.
    void SetChannel(int index, const KIT_TypedBuf<double>& buffer, int length);

private:
    // index names a channel of the count and of the list (a borrowed list
    // may have been shrunk by its owner).
    bool HasChannel(int index) const;

    int mNumChannels;
    double mSampleRate;
    int mFormat;
    ChannelList* mChannels;
    bool mBorrowed;
};
