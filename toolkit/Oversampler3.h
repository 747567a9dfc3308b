#pragma once
// Changes the sample rate of a block by an integer factor, up or down,
// through the streaming resampler in its plug-in setting (linear
// interpolation, one low-pass section: on the output when going up, on the
// input when going down, none at factor 1).
// [audio thread] after Reset, the resample calls allocate only while their
// buffers grow to a block longer than every earlier one.
#include "toolkit/KIT_TypedBuf.h"
#include "toolkit/StreamResampler.h"

class Oversampler3 {
public:
    // factor: 1 or more (others make every resample call refuse). up: true
    // multiplies the rate by factor, false divides it.
    Oversampler3(int factor, bool up);
    virtual ~Oversampler3() = default;
    Oversampler3(const Oversampler3&) = delete;
    Oversampler3& operator=(const Oversampler3&) = delete;

    // [setup] Stores the rate (Hz), configures the resampler for sampleRate ->
    // sampleRate * factor (up) or / factor (down) and starts a new stream.
    void Reset(double sampleRate);

    // Converts n samples as a stream of their own (the resampler starts
    // afresh; only the factor matters, not the rate). Returns the output
    // buffer, n * factor samples (up) or n / factor (down, truncated), of
    // which a tail the converter cannot fill from real input (the last
    // input sample's interpolation span) is zero. Null when no output
    // sample results (n <= 0, or n below the factor going down), for a
    // factor below 1, a count that does not fit an int or when memory runs
    // out. The buffer stays valid until the next call.
    const double* Resample(const double* in, int n);
    // The same on a buffer, which then holds the output (an empty one stays
    // empty). False, the buffer unchanged, where Resample refuses.
    bool Resample(KIT_TypedBuf<double>* buffer);

    // Streaming form: the resampler carries on from the previous call.
    // count: input samples (up) or output samples (down, count * factor
    // inputs read from in). Returns count * factor (up) or count (down)
    // output samples. The converter holds back the last input sample, so the
    // stream's first block would come out short: it is completed with zeros
    // in front, and from then on the stream runs one input sample late.
    // Null as Resample (count <= 0 included).
    const double* ResampleStream(const double* in, int count);

    int GetFactor() const { return mFactor; }
    bool IsUp() const { return mUp; }
    double GetSampleRate() const { return mSampleRate; }
    // The work buffer, null when empty.
    const double* GetWorkBuffer() const { return mWork.Get(); }

private:
    // Sizes both buffers to outCount; false when that failed.
    bool Grow(int outCount);
    // Feeds inCount samples and takes up to outCount into mOutput; returns
    // the number produced.
    int Convert(const double* in, int inCount, int outCount);

    int mFactor;
    KIT_TypedBuf<double> mOutput;
    KIT_TypedBuf<double> mWork;
    double mSampleRate = 0.0;
    StreamResampler mResampler;
    bool mUp;
};
