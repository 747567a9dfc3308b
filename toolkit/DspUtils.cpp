/*
 * Implements the sample-buffer helpers as plain loops over a pointer and a count. Most buffer
 * overloads pass their data to the pointer forms or to the internal helpers, and loops that follow
 * a resize stop at the count the buffer actually reached.
 */
#include "toolkit/DspUtils.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace DspUtils {

namespace {

// fabs of NaN compares false here, so a NaN sample is never silent and makes every IsAllZero test
// false.
inline bool IsSilent(double x) {
    return std::fabs(x) <= kSilenceThreshold;
}

template <typename T> void ZeroElements(KIT_TypedBuf<T>& buf) {
    // The size check keeps an empty buffer's pointer away from memset.
    if (buf.GetSize() > 0)
        std::memset(static_cast<void*>(buf.Get()), 0,
                    sizeof(T) * static_cast<size_t>(buf.GetSize()));
}

} // namespace

bool IsAllZero(const KIT_TypedBuf<double>& buf) {
    return IsAllZero(buf.Get(), buf.GetSize());
}

bool IsAllZero(const double* data, int count) {
    // A null pointer counts as empty; a count of 0 or below skips the loop and also gives true.
    if (!data) return true;
    for (int i = 0; i < count; ++i)
        if (!IsSilent(data[i])) return false;
    return true;
}

bool IsAllZero(const KIT_TypedBuf<ComplexValue>& buf) {
    const ComplexValue* data = buf.Get();
    const int count = buf.GetSize();
    // Each part is checked on its own, so an element is silent only when both parts are within the
    // threshold, not by its magnitude.
    for (int i = 0; i < count; ++i)
        if (!IsSilent(data[i].re) || !IsSilent(data[i].im)) return false;
    return true;
}

void FillZero(KIT_TypedBuf<double>& buf) {
    ZeroElements(buf);
}

void FillZero(KIT_TypedBuf<ComplexValue>& buf) {
    ZeroElements(buf);
}

void FillZero(KIT_TypedBuf<float>& buf) {
    ZeroElements(buf);
}

void FillZero(KIT_TypedBuf<int32_t>& buf) {
    ZeroElements(buf);
}

void FillZero(double* data, int count) {
    if (data && count > 0) std::memset(data, 0, sizeof(double) * static_cast<size_t>(count));
}

void ResizeFillZeros(KIT_TypedBuf<double>& buf, int n) {
    const int old = buf.GetSize();
    buf.Resize(std::max(n, 0));
    const int now = buf.GetSize();
    // Only the grown tail is zeroed: 3 elements resized to 5 clear indices 3 and 4, and a resize
    // that did not grow fills nothing.
    if (now > old) FillZero(buf.Get() + old, now - old);
}

void AppendValues(KIT_TypedBuf<double>& dst, const KIT_TypedBuf<double>& source) {
    if (dst.GetSize() == 0)
        dst.CopyFrom(source);
    else
        dst.Add(source.Get(), source.GetSize());
}

void ConsumeLeft(KIT_TypedBuf<double>& buf, int n) {
    if (n <= 0) return;
    const int count = buf.GetSize();
    if (n >= count) {
        buf.Resize(0);
        return;
    }
    const int rest = count - n;
    // The ranges overlap, so memmove is needed: 5 elements with n = 2 move indices 2..4 to 0..2,
    // leaving 3.
    std::memmove(buf.Get(), buf.Get() + n, sizeof(double) * static_cast<size_t>(rest));
    buf.Resize(rest);
    // A shrinking reallocation that failed leaves the old count; shrinking
    // within the block always succeeds and keeps the moved elements.
    if (buf.GetSize() != rest) buf.Resize(rest, false);
}

void TakeHalf(KIT_TypedBuf<double>& buf) {
    // Integer division drops the odd element, so 7 becomes 3.
    buf.Resize(buf.GetSize() / 2);
}

void TakeHalf(KIT_TypedBuf<ComplexValue>& buf) {
    buf.Resize(buf.GetSize() / 2);
}

void MultValues(KIT_TypedBuf<double>& buf, double factor) {
    MultValues(buf.Get(), buf.GetSize(), factor);
}

void MultValues(double* data, int count, double factor) {
    if (!data) return;
    for (int i = 0; i < count; ++i) data[i] *= factor;
}

void AbsValues(KIT_TypedBuf<double>& buf) {
    double* data = buf.Get();
    const int count = buf.GetSize();
    for (int i = 0; i < count; ++i) data[i] = std::fabs(data[i]);
}

void ClipMin(KIT_TypedBuf<double>& buf, double v) {
    double* data = buf.Get();
    const int count = buf.GetSize();
    // std::max returns its first argument when the comparison is false, which is how a NaN
    // survives.
    for (int i = 0; i < count; ++i) data[i] = std::max(data[i], v);
}

int SanitizeValues(KIT_TypedBuf<double>& buf, double limit) {
    double* data = buf.Get();
    const int count = buf.GetSize();
    int changed = 0;
    for (int i = 0; i < count; ++i) {
        const double x = data[i];
        // A non-finite value goes to 0 before any clamping. With limit 1, 2.5 becomes 1 and -inf
        // becomes 0, each counted once.
        const double sane = !std::isfinite(x) ? 0.0 : std::max(-limit, std::min(x, limit));
        if (sane != x) {
            data[i] = sane;
            ++changed;
        }
    }
    return changed;
}

void Interp(KIT_TypedBuf<double>& out, const KIT_TypedBuf<double>& a, const KIT_TypedBuf<double>& b,
            double t) {
    out.Resize(a.GetSize());
    // The count is the smaller of out and a, so a resize that fell short never writes past the end
    // of out.
    Interp(out.Get(), a.Get(), b.Get(), std::min(out.GetSize(), a.GetSize()), t);
}

void Interp(KIT_TypedBuf<ComplexValue>& out, const KIT_TypedBuf<ComplexValue>& a,
            const KIT_TypedBuf<ComplexValue>& b, double t) {
    out.Resize(a.GetSize());
    const int count = std::min(out.GetSize(), a.GetSize());
    ComplexValue* o = out.Get();
    const ComplexValue* pa = a.Get();
    const ComplexValue* pb = b.Get();
    for (int i = 0; i < count; ++i) {
        o[i].re = Interp(pa[i].re, pb[i].re, t);
        o[i].im = Interp(pa[i].im, pb[i].im, t);
    }
}

void Interp(double* out, const double* a, const double* b, int count, double t) {
    if (!out || !a || !b) return;
    for (int i = 0; i < count; ++i) out[i] = Interp(a[i], b[i], t);
}

void Interp2D(KIT_TypedBuf<double>& out, const KIT_TypedBuf<double>& q0,
              const KIT_TypedBuf<double>& q1, const KIT_TypedBuf<double>& q2,
              const KIT_TypedBuf<double>& q3, double t0, double t1) {
    // Example: t0 = 0.5 and t1 = 0 give the mean of q0 and q2 at each index; q1 and q3 weigh in
    // only once t1 is not 0.
    out.Resize(q0.GetSize());
    const int count = std::min(out.GetSize(), q0.GetSize());
    double* o = out.Get();
    const double *p0 = q0.Get(), *p1 = q1.Get(), *p2 = q2.Get(), *p3 = q3.Get();
    for (int i = 0; i < count; ++i) {
        // Read all four before writing: out may alias any input.
        const double u = Interp(p0[i], p2[i], t0);
        const double v = Interp(p1[i], p3[i], t0);
        o[i] = Interp(u, v, t1);
    }
}

} // namespace DspUtils
