#pragma once
// A delay of a fixed number of samples on each of a few channels: one ring
// buffer per channel. The plug-in base can keep one to delay the inputs it
// passes through by the plug-in's latency.
#include "toolkit/KIT_TypedBuf.h"

class NChanDelayLine {
public:
    // [construction] may allocate: nChannels rings of delay samples, silent.
    NChanDelayLine(int nChannels, int delay);
    NChanDelayLine(const NChanDelayLine&) = delete;
    NChanDelayLine& operator=(const NChanDelayLine&) = delete;

    // [host thread] may allocate. Resizes every ring to delay samples (0 or
    // less: no delay) and silences it. False when the memory could not be
    // had (then there is no delay).
    bool SetDelay(int delay);
    int GetDelay() const { return mDelay; }
    int NChannels() const { return mNChannels; }

    // [audio thread] no allocation, no locks. out[c][i] = in[c][i - delay]
    // across blocks, for channels 0 .. min(nChannels, NChannels()) - 1; null
    // channel pointers are skipped (a null input counts as silence). in and
    // out may be the same buffers.
    void ProcessBlock(double** in, double** out, int nChannels, int nFrames);

private:
    int mNChannels;
    int mDelay = 0;
    int mPos = 0;                // next ring slot to read and write
    KIT_TypedBuf<double> mRings; // channel c at c * mDelay
};
