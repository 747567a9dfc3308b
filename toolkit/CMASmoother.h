#pragma once
// Centred moving average. The streaming form keeps a running sum over the
// input stream and hands out blocks of the same size as it was given, a
// constant delay behind; the one-shot form smooths a whole buffer with
// mirrored edges.
// [any thread] one owner at a time; Process allocates while its accumulators
// grow to their working size.
#include "toolkit/KIT_TypedBuf.h"

class CMASmoother {
public:
    // window: samples averaged, at least 2 (Process refuses smaller ones).
    CMASmoother(int blockSize, int window);
    virtual ~CMASmoother() = default;
    CMASmoother(const CMASmoother&) = delete;
    CMASmoother& operator=(const CMASmoother&) = delete;

    // Appends n input samples to the stream and, once n smoothed samples are
    // ready, writes the oldest n to out and returns true; false otherwise
    // (out untouched), and for n <= 0, a null pointer or a window below 2.
    // The first call runs zeros through first and drops what they gave, so
    // every call delivers. With a window w, output k is the mean of the
    // 2 (w / 2) input samples up to k (zeros before the stream; an odd window
    // averages w - 1 samples, so a steady level keeps its value): centred on
    // sample k - w / 2 + 1/2. The sum is carried from sample to
    // sample, so every block is treated alike: a constant block moves it
    // like any other. out may be in.
    bool Process(const double* in, double* out, int n);
    int GetBlockSize() const { return mBlockSize; }
    int GetWindow() const { return mWindow; }

    // Empties both accumulators and starts a new stream.
    void Reset();

    // In place over n samples: the buffer extended by w zeros, the first w
    // samples after sample 0 mirrored, the samples, the last w mirrored; the
    // running sum read from index w / 2 + w. False, data untouched, when
    // n <= w, w < 2 or data is null (the mirror needs sample w).
    static bool ProcessOne(double* data, int n, int w);

private:
    bool Run(const double* in, double* out, int n);

    int mBlockSize;
    int mWindow;
    bool mFirstCall = true;
    double mAverage = 0.0; // the running sum, divided by the samples it holds
    KIT_TypedBuf<double> mInput;
    KIT_TypedBuf<double> mOutput;
};
