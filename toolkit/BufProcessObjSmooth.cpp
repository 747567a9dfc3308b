/*
 * Sends each block through the current processor alone, or, after SetParameter or Reset, through
 * both processors into their own buffers. The two outputs are mixed sample by sample with
 * CrossfadeGain, and then the processors swap which one is current.
 */
#include "toolkit/BufProcessObjSmooth.h"

#include <algorithm>
#include <utility>

BufProcessObjSmooth::BufProcessObjSmooth(std::unique_ptr<BufProcessObj> current,
                                         std::unique_ptr<BufProcessObj> next)
    : mCurrent(std::move(current)), mNext(std::move(next)) {}

void BufProcessObjSmooth::Reset(int blockSize, int overlapping) {
    if (blockSize > 0) mBlockSize = blockSize;
    if (overlapping > 0) mOverlapping = overlapping;
    if (mCurrent) mCurrent->Reset(mBlockSize, mOverlapping);
    if (mNext) mNext->Reset(mBlockSize, mOverlapping);
    mChangePending = true;
}

void BufProcessObjSmooth::SetParameter(double value) {
    if (mNext) mNext->SetParameter(value);
    mChangePending = true;
}

// Example n = 100: m = 99, a = 32.67, b = 65.34; i = 40 gives 0.22 and i = 66 gives 1. A
// one-sample block gives 1 at once.
double BufProcessObjSmooth::CrossfadeGain(int i, int n) {
    const double m = n - 1;
    const double a = 0.33 * m, b = 0.66 * m;
    if (i < a) return 0.0;
    if (i < b) return (i - a) / a;
    return 1.0;
}

void BufProcessObjSmooth::Process(const KIT_TypedBuf<double>& in, KIT_TypedBuf<double>* out) {
    if (!out || !mCurrent || !mNext) return;
    if (!mChangePending) {
        mCurrent->Process(in, out);
        return;
    }
    mCurrent->Process(in, &mCurrentOut);
    mNext->Process(in, &mNextOut);
    const int n = std::min(mCurrentOut.GetSize(), mNextOut.GetSize());
    out->Resize(n);
    for (int i = 0; i < out->GetSize(); ++i) {
        const double g = CrossfadeGain(i, n);
        (*out)[i] = mCurrentOut[i] * (1.0 - g) + mNextOut[i] * g;
    }
    // The processor just set becomes current; the old one waits as next for the following
    // SetParameter.
    std::swap(mCurrent, mNext);
    mChangePending = false;
}
