#pragma once
// Two centred moving averages in cascade (a triangular-weighted average).
// [any thread] one owner at a time; Process allocates while the
// accumulators grow to their working size.
#include "toolkit/CMASmoother.h"

class CMA2Smoother {
public:
    CMA2Smoother(int blockSize, int window);
    virtual ~CMA2Smoother() = default;
    CMA2Smoother(const CMA2Smoother&) = delete;
    CMA2Smoother& operator=(const CMA2Smoother&) = delete;

    // The second smoother runs on each block the first one delivers; true
    // only when both delivered one (see CMASmoother::Process).
    bool Process(const double* in, double* out, int n);
    void Reset();

    // CMASmoother::ProcessOne twice; false (data untouched) when it refuses.
    static bool ProcessOne(double* data, int n, int w);

private:
    CMASmoother mFirst;
    CMASmoother mSecond;
    KIT_TypedBuf<double> mBetween;
};
