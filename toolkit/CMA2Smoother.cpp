/*
 * Feeds the first smoother's delivered block through mBetween into the second, so their constant
 * delays add up; a call delivers only when both smoothers do.
 */
#include "toolkit/CMA2Smoother.h"

CMA2Smoother::CMA2Smoother(int blockSize, int window)
    : mFirst(blockSize, window), mSecond(blockSize, window) {}

bool CMA2Smoother::Process(const double* in, double* out, int n) {
    if (n <= 0) return false;
    mBetween.Resize(n, false);
    if (mBetween.GetSize() != n) return false;
    if (!mFirst.Process(in, mBetween.Get(), n)) return false;
    return mSecond.Process(mBetween.Get(), out, n);
}

void CMA2Smoother::Reset() {
    mFirst.Reset();
    mSecond.Reset();
}

bool CMA2Smoother::ProcessOne(double* data, int n, int w) {
    // Short-circuits, so a refused first pass leaves data untouched.
    return CMASmoother::ProcessOne(data, n, w) && CMASmoother::ProcessOne(data, n, w);
}
