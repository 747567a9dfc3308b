#include "toolkit/CMASmoother.h"

#include "toolkit/FftBufOps.h"

#include <algorithm>
#include <cstring>
#include <vector>

CMASmoother::CMASmoother(int blockSize, int window) : mBlockSize(blockSize), mWindow(window) {}

void CMASmoother::Reset() {
    mInput.Resize(0, false);
    mOutput.Resize(0, false);
    mFirstCall = true;
    mAverage = 0.0;
}

bool CMASmoother::Process(const double* in, double* out, int n) {
    if (!in || !out || n <= 0 || mWindow < 2) return false;
    if (mFirstCall) {
        mFirstCall = false;
        // The running sum starts at 0, so the first 2 (w / 2) samples of the
        // stream must be zeros: prime with at least that many, not just one
        // block, which would leave a shorter block's samples in the first
        // window and offset every later output. What the zeros give is
        // dropped, so this call already delivers.
        const int z = std::max(n, 2 * (mWindow / 2));
        const std::vector<double> zeros(static_cast<size_t>(z), 0.0);
        std::vector<double> dropped(static_cast<size_t>(z));
        Run(zeros.data(), dropped.data(), z);
        mOutput.Resize(0, false);
    }
    return Run(in, out, n);
}

bool CMASmoother::Run(const double* in, double* out, int n) {
    mInput.Add(in, n);
    const int size = mInput.GetSize();
    if (size >= mWindow) {
        const int h = mWindow / 2;
        const double* acc = mInput.Get();
        int i = 0;
        for (; h + i < size - h; ++i) {
            mAverage += (acc[2 * h + i] - acc[i]) / (2 * h);
            mOutput.Add(&mAverage, 1);
        }
        fftbuf::ConsumeFront(mInput, i);
    }
    if (mOutput.GetSize() < n) return false;
    std::memmove(out, mOutput.Get(), sizeof(double) * static_cast<size_t>(n));
    fftbuf::ConsumeFront(mOutput, n);
    return true;
}

bool CMASmoother::ProcessOne(double* data, int n, int w) {
    if (!data || w < 2 || n <= w) return false;
    // [w zeros][x[w] .. x[1]][x[0] .. x[n-1]][x[n-1] .. x[n-w]]
    std::vector<double> ext(static_cast<size_t>(3 * w + n), 0.0);
    for (int j = 0; j < w; ++j) ext[w + j] = data[w - j];
    for (int j = 0; j < n; ++j) ext[2 * w + j] = data[j];
    for (int j = 0; j < w; ++j) ext[2 * w + n + j] = data[n - 1 - j];
    const int h = w / 2, size = static_cast<int>(ext.size());
    double average = 0.0;
    for (int i = 0; 2 * h + i < size; ++i) {
        average += (ext[2 * h + i] - ext[i]) / (2 * h);
        const int k = i - (h + w);
        if (k >= 0 && k < n) data[k] = average;
    }
    return true;
}
