// The real-input transform and the complex products of Fft.h.
#include "toolkit/Fft.h"

#include "toolkit/FftKernels.h"

#include <cmath>

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

ComplexValue Conj(ComplexValue a) {
    return {a.re, -a.im};
}
ComplexValue Add(ComplexValue a, ComplexValue b) {
    return {a.re + b.re, a.im + b.im};
}
ComplexValue Sub(ComplexValue a, ComplexValue b) {
    return {a.re - b.re, a.im - b.im};
}
ComplexValue Mul(ComplexValue a, ComplexValue b) {
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}
ComplexValue Scale(ComplexValue a, double s) {
    return {a.re * s, a.im * s};
}
ComplexValue TimesMinusJ(ComplexValue a) {
    return {a.im, -a.re};
}
ComplexValue TimesJ(ComplexValue a) {
    return {-a.im, a.re};
}

// e^(+2 pi j k / n) for 0 <= k <= n/4, from the twiddle table of size n where
// it has the entry.
ComplexValue Rotation(int k, int n, int log2n) {
    const fftdetail::TwiddleSet& tw = fftdetail::Twiddles();
    if (k == 0) return {1.0, 0.0};
    if (4 * k == n) return {0.0, 1.0};
    if (log2n >= 3 && log2n <= fftdetail::kMaxLog2) return tw.twiddle[log2n][k];
    const double angle = kTwoPi * k / n;
    return {std::cos(angle), std::sin(angle)};
}

int Log2(int n) {
    int L = 0;
    while ((1 << L) < n) ++L;
    return L;
}

} // namespace

void FftReal(ComplexValue* data, int n, int inverse) {
    if (!data || n < 2 || n > 65536 || (n & (n - 1)) != 0) return;
    const int m = n / 2, log2n = Log2(n);
    if (m == 1) {
        // Two samples: (x0 + x1, x0 - x1) both ways.
        data[0] = {data[0].re + data[0].im, data[0].re - data[0].im};
        return;
    }
    const int* pos = FftPermuteTable(m);
    if (!inverse) FftComplex(data, m, 0);
    // Bins k and m - k of the half-size transform Z combine into bins k and
    // m - k of the real one; each pair is read and written at its own slots,
    // so the pass runs in place in the permuted order.
    for (int k = 0; 2 * k <= m; ++k) {
        ComplexValue& a = data[pos[k]];
        ComplexValue& b = data[pos[(m - k) % m]];
        if (k == 0) {
            // Z[0] = E + jO with E, O real: X[0] = E + O, X[m] = E - O.
            const double e = inverse ? a.re + a.im : a.re;
            const double o = inverse ? a.re - a.im : a.im;
            a = inverse ? ComplexValue{e, o} : ComplexValue{e + o, e - o};
            continue;
        }
        const ComplexValue w = Rotation(k, n, log2n); // e^(+2 pi j k / n)
        const ComplexValue za = a, zb = b;
        if (!inverse) {
            // E = (Z[k] + conj Z[m-k]) / 2, O = -j (Z[k] - conj Z[m-k]) / 2,
            // X[k] = E + conj(w) O, X[m-k] = conj(E - conj(w) O).
            const ComplexValue e = Scale(Add(za, Conj(zb)), 0.5);
            const ComplexValue o = Mul(Conj(w), Scale(TimesMinusJ(Sub(za, Conj(zb))), 0.5));
            a = Add(e, o);
            if (2 * k != m) b = Conj(Sub(e, o));
        } else {
            // Z[k] = (X[k] + conj X[m-k]) + j w (X[k] - conj X[m-k]), twice the
            // forward's E + jO so that the result is n times the input.
            const ComplexValue e = Add(za, Conj(zb));
            const ComplexValue wo = Mul(w, Sub(za, Conj(zb)));
            a = Add(e, TimesJ(wo));
            if (2 * k != m) b = Add(Conj(e), TimesJ(Conj(wo)));
        }
    }
    if (inverse) FftComplex(data, m, 1);
}

void FftComplexMul(double* a, const double* b, int n) {
    FftComplexMul(a, a, b, n);
}

void FftComplexMul(double* out, const double* a, const double* b, int n) {
    if (!out || !a || !b || n < 0 || n % 2 != 0) return;
    for (int i = 0; i < n; i += 2) {
        const double re = a[i] * b[i] - a[i + 1] * b[i + 1];
        const double im = a[i] * b[i + 1] + a[i + 1] * b[i];
        out[i] = re;
        out[i + 1] = im;
    }
}

void FftComplexMulAcc(double* acc, const double* a, const double* b, int n) {
    if (!acc || !a || !b || n < 0 || n % 2 != 0) return;
    for (int i = 0; i < n; i += 2) {
        const double re = a[i] * b[i] - a[i + 1] * b[i + 1];
        const double im = a[i] * b[i + 1] + a[i + 1] * b[i];
        acc[i] += re;
        acc[i + 1] += im;
    }
}
