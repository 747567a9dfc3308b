#pragma once
// A block processor that BufProcessObjSmooth can crossfade: one value
// parameter, reset with the block size and overlap, one block in, one out.
#include "toolkit/KIT_TypedBuf.h"

class BufProcessObj {
public:
    virtual ~BufProcessObj() = default;

    // Sizes as the owner stores them (each above 0).
    virtual void Reset(int blockSize, int overlapping) = 0;
    virtual void SetParameter(double value) = 0;
    // out receives the processed block (its length is the processor's choice;
    // the crossfade covers the shorter of two outputs).
    virtual void Process(const KIT_TypedBuf<double>& in, KIT_TypedBuf<double>* out) = 0;
};
