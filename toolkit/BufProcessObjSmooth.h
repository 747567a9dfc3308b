#pragma once
// Changes a block processor's parameter without a click: two processors run
// side by side, and on a change the block is processed by both and the old
// output is crossfaded into the new one over the middle third of the block;
// then the one with the new parameter carries on alone.
// [any thread] one owner at a time; Process allocates only while its two
// buffers grow.
#include "toolkit/BufProcessObj.h"

#include <memory>

class BufProcessObjSmooth {
public:
    // Takes both processors (null ones make Process do nothing); the first is
    // current, the second takes each new parameter.
    BufProcessObjSmooth(std::unique_ptr<BufProcessObj> current,
                        std::unique_ptr<BufProcessObj> next);
    virtual ~BufProcessObjSmooth() = default;
    BufProcessObjSmooth(const BufProcessObjSmooth&) = delete;
    BufProcessObjSmooth& operator=(const BufProcessObjSmooth&) = delete;

    // Stores each value that is above 0, resets both processors with the
    // stored values and marks a change pending (the next block is
    // crossfaded).
    void Reset(int blockSize, int overlapping);
    // The next block is crossfaded from the current processor's output to
    // that of the other one, set to value.
    void SetParameter(double value);
    // out: the current processor's output, or the crossfade while a change
    // is pending (then the processors swap roles).
    void Process(const KIT_TypedBuf<double>& in, KIT_TypedBuf<double>* out);

    int GetBlockSize() const { return mBlockSize; }
    int GetOverlapping() const { return mOverlapping; }

    // Weight of the new output at sample i of a block of n: 0 before a =
    // 0.33 (n - 1), rising linearly as (i - a) / a to b = 0.66 (n - 1), 1 from
    // there on.
    static double CrossfadeGain(int i, int n);

private:
    std::unique_ptr<BufProcessObj> mCurrent;
    std::unique_ptr<BufProcessObj> mNext;
    KIT_TypedBuf<double> mCurrentOut;
    KIT_TypedBuf<double> mNextOut;
    int mBlockSize = 0;
    int mOverlapping = 0;
    bool mChangePending = false;
};
