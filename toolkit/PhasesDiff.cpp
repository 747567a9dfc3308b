/*
 * The previous frame's unwrapped phases live in mPrevLeft and mPrevRight, and their size doubles
 * as the flag for a stored frame, which Reset clears by resizing to zero.
 */
#include "toolkit/PhasesDiff.h"

#include "toolkit/DspUtilsSpectrum.h"

void PhasesDiff::Process(KIT_TypedBuf<double>& leftPhases, KIT_TypedBuf<double>& rightPhases) {
    const int n = leftPhases.GetSize();
    if (rightPhases.GetSize() != n) return;
    DspUtils::UnwrapPhases(leftPhases);
    DspUtils::UnwrapPhases(rightPhases);
    if (n == 0 || mPrevLeft.GetSize() != n) {
        mPrevLeft.CopyFrom(leftPhases);
        mPrevRight.CopyFrom(rightPhases);
        return;
    }
    for (int i = 0; i < n; ++i) {
        const double current = leftPhases[i] - rightPhases[i];
        // With a previous difference of 1.0 and a current one of 1.6, c = 0.3: left gains 0.3 and
        // right loses 0.3, so the output difference is 2.2.
        const double c = current / 2 - (mPrevLeft[i] - mPrevRight[i]) / 2;
        // The measured frame is what the next one is compared with.
        mPrevLeft[i] = leftPhases[i];
        mPrevRight[i] = rightPhases[i];
        leftPhases[i] += c;
        rightPhases[i] -= c;
    }
}

void PhasesDiff::Reset() {
    mPrevLeft.Resize(0);
    mPrevRight.Resize(0);
}
