#pragma once
// Stereo phase-difference corrector: from frame to frame, shifts the left
// and right phases of each bin in opposite directions by half the change of
// their difference since the previous frame.
// [any thread] one owner at a time; Process allocates only when it stores a
// frame of a new bin count.
#include "toolkit/KIT_TypedBuf.h"

class PhasesDiff {
public:
    PhasesDiff() = default;
    virtual ~PhasesDiff() = default;
    PhasesDiff(const PhasesDiff&) = delete;
    PhasesDiff& operator=(const PhasesDiff&) = delete;

    // Both phase spectra are unwrapped in place (DspUtils::UnwrapPhases);
    // with a stored frame of the same bin count, c = (current left - right
    // difference) / 2 - (previous difference) / 2 is added to the left phase
    // and subtracted from the right one. The unwrapped input becomes the
    // stored frame. Without a stored frame (or with a frame of another
    // count) the phases are only unwrapped. Nothing when the two counts
    // differ.
    void Process(KIT_TypedBuf<double>& leftPhases, KIT_TypedBuf<double>& rightPhases);
    // Forgets the stored frame.
    void Reset();

private:
    KIT_TypedBuf<double> mPrevLeft;
    KIT_TypedBuf<double> mPrevRight;
};
