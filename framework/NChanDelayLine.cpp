/*
 * Delays each channel by mDelay samples through one ring per channel, with all rings in one
 * buffer. SetDelay sizes and silences the rings and resets the shared position. ProcessBlock reads
 * each slot before overwriting it, so in and out may alias. It advances the shared position once
 * per block, after all channels.
 */
#include "framework/NChanDelayLine.h"

#include "framework/Trace.h"

#include <cstring>

NChanDelayLine::NChanDelayLine(int nChannels, int delay)
    : mNChannels(nChannels > 0 ? nChannels : 0) {
    FW_TRACE();
    SetDelay(delay);
}

bool NChanDelayLine::SetDelay(int delay) {
    FW_TRACE();
    mPos = 0;
    mDelay = 0;
    if (delay <= 0 || mNChannels == 0) {
        mRings.Resize(0);
        // Zero channels with a positive delay reports failure, because there are no rings to hold
        // the delay.
        return delay <= 0;
    }
    const int64_t n = static_cast<int64_t>(delay) * mNChannels;
    mRings.Resize(n, false);
    if (mRings.GetSize() != n) return false;
    std::memset(mRings.Get(), 0, sizeof(double) * static_cast<size_t>(n));
    mDelay = delay;
    return true;
}

void NChanDelayLine::ProcessBlock(double** in, double** out, int nChannels, int nFrames) {
    FW_TRACE();
    if (!out || nFrames <= 0) return;
    if (nChannels > mNChannels) nChannels = mNChannels;
    int pos = mPos;
    for (int c = 0; c < nChannels; ++c) {
        double* dst = out[c];
        const double* src = in ? in[c] : nullptr;
        if (!dst) continue;
        if (mDelay == 0) {
            if (!src)
                std::memset(dst, 0, sizeof(double) * static_cast<size_t>(nFrames));
            else if (src != dst)
                std::memmove(dst, src, sizeof(double) * static_cast<size_t>(nFrames));
            continue;
        }
        // Each channel restarts from the same mPos so the channels stay aligned; mPos moves on
        // only after the loop.
        double* ring = mRings.Get() + static_cast<int64_t>(c) * mDelay;
        pos = mPos;
        for (int i = 0; i < nFrames; ++i) {
            const double sample = src ? src[i] : 0.0;
            // The slot is read before it is written: with a delay of 3, a sample stored now comes
            // out 3 frames later.
            dst[i] = ring[pos];
            ring[pos] = sample;
            if (++pos == mDelay) pos = 0;
        }
    }
    if (mDelay > 0) mPos = static_cast<int>((mPos + static_cast<int64_t>(nFrames)) % mDelay);
}
