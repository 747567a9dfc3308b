/*
 * Resamples blocks through one StreamResampler configured by Reset, writing into mOutput, which
 * Grow sizes to each block's output count. Resample restarts the resampler on every call and
 * zeroes a short tail. ResampleStream keeps the resampler's state across calls and pads at the
 * front instead. Both go through Convert, which copies input into the resampler's feed buffer and
 * draws the output. The constructor calls Reset at 44100 Hz, so the object works before any
 * explicit Reset.
 */
#include "toolkit/Oversampler3.h"

#include <climits>
#include <cstring>

Oversampler3::Oversampler3(int factor, bool up) : mFactor(factor), mUp(up) {
    Reset(44100.0);
}

void Oversampler3::Reset(double sampleRate) {
    mSampleRate = sampleRate;
    mResampler.SetMode(true, 1, false, 0, 0);
    mResampler.filterQ = 0.707f;
    mResampler.filterPos = 0.693f;
    mResampler.feedMode = true;
    // A factor below 1 leaves the rates unset; every resample call refuses that factor anyway.
    if (mFactor >= 1) {
        // With 48000 Hz and factor 4: 192000 Hz going up, 12000 Hz going down.
        const double other = mUp ? sampleRate * mFactor : sampleRate / mFactor;
        mResampler.SetRates(sampleRate, other);
    }
    mResampler.Reset(0.0);
}

bool Oversampler3::Grow(int outCount) {
    mOutput.Resize(outCount, false);
    mWork.Resize(outCount, false);
    // A failed resize shows up in the sizes, so it is checked here instead of trusting the call.
    return mOutput.GetSize() == outCount && mWork.GetSize() == outCount;
}

int Oversampler3::Convert(const double* in, int inCount, int outCount) {
    double* dst = nullptr;
    // ResamplePrepare hands back a feed buffer in dst and may grant fewer samples than asked; only
    // the granted count is copied and fed.
    const int granted = inCount > 0 ? mResampler.ResamplePrepare(inCount, 1, &dst) : 0;
    const int fed = granted < inCount ? granted : inCount;
    if (fed > 0) std::memcpy(dst, in, sizeof(double) * static_cast<size_t>(fed));
    // Input is fed even when no output is wanted, so the resampler's state still advances.
    if (outCount <= 0) return 0;
    return mResampler.ResampleOut(mOutput.Get(), fed, outCount, 1);
}

const double* Oversampler3::Resample(const double* in, int n) {
    if (mFactor < 1 || n <= 0 || !in) return nullptr;
    // Computed in 64 bits so n * factor cannot overflow before the INT_MAX check. With n = 10 and
    // factor 4: 40 outputs up, 2 down.
    const int64_t count = mUp ? static_cast<int64_t>(n) * mFactor : n / mFactor;
    if (count > INT_MAX || !Grow(static_cast<int>(count))) return nullptr;
    const int outCount = static_cast<int>(count);
    // Each call is a fresh stream, so no state from an earlier block carries in.
    mResampler.Reset(0.0);
    const int produced = Convert(in, n, outCount);
    // The tail the converter cannot fill is zeroed, so no samples left over from an earlier,
    // longer block remain.
    if (produced < outCount)
        std::memset(mOutput.Get() + produced, 0,
                    sizeof(double) * static_cast<size_t>(outCount - produced));
    return mOutput.Get();
}

bool Oversampler3::Resample(KIT_TypedBuf<double>* buffer) {
    if (!buffer || mFactor < 1) return false;
    if (buffer->GetSize() == 0) return true;
    const double* out = Resample(buffer->Get(), buffer->GetSize());
    if (!out) return false;
    // mOutput was sized by Grow to exactly this block's count.
    const int count = mOutput.GetSize();
    buffer->Resize(count);
    if (buffer->GetSize() != count) return false;
    if (count > 0) std::memcpy(buffer->Get(), out, sizeof(double) * static_cast<size_t>(count));
    return true;
}

const double* Oversampler3::ResampleStream(const double* in, int count) {
    if (mFactor < 1 || count <= 0 || !in) return nullptr;
    // Going down, count names outputs, so count * factor inputs are read: count 256 with factor 2
    // reads 512.
    const int64_t inCount = mUp ? count : static_cast<int64_t>(count) * mFactor;
    const int64_t outCount = mUp ? static_cast<int64_t>(count) * mFactor : count;
    if (inCount > INT_MAX || outCount > INT_MAX || !Grow(static_cast<int>(outCount)))
        return nullptr;
    const int n = static_cast<int>(outCount);
    const int produced = Convert(in, static_cast<int>(inCount), n);
    if (produced < n) {
        // Only at the start of a stream: keep it continuous by putting the
        // missing samples in front.
        double* out = mOutput.Get();
        // memmove because the ranges overlap. With 256 wanted and 255 produced, the samples shift
        // to indices 1..255 and index 0 becomes zero.
        std::memmove(out + (n - produced), out, sizeof(double) * static_cast<size_t>(produced));
        std::memset(out, 0, sizeof(double) * static_cast<size_t>(n - produced));
    }
    return mOutput.Get();
}
