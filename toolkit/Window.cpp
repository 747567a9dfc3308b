#include "toolkit/Window.h"

#include "toolkit/DspUtils.h"

#include <cmath>
#include <cstdint>

namespace Window {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kSqrtTwoPi = 2.5066282746310002;

// Resizes to max(n, 0); returns the data (null when empty).
double* Size(KIT_TypedBuf<double>& buf, int n) {
    buf.Resize(n > 0 ? n : 0);
    return buf.GetSize() == n ? buf.Get() : nullptr;
}

// Size for a Gaussian of width sigma: null, with n zeros in buf, for a
// sigma that is not finite and above 0 (the formulas divide by it; the
// caller still gets the n values it asked for).
double* SizeGaussian(KIT_TypedBuf<double>& buf, int n, double sigma) {
    double* w = Size(buf, n);
    if (w && !(std::isfinite(sigma) && sigma > 0.0)) {
        DspUtils::FillZero(w, n);
        return nullptr;
    }
    return w;
}

double Hann(int i, int n) {
    if (n == 1) return 1.0; // 0/0 otherwise
    return 0.5 * (1.0 - std::cos(2.0 * kPi * i / (n - 1)));
}

} // namespace

void MakeHanning(int n, KIT_TypedBuf<double>& buf) {
    double* w = Size(buf, n);
    if (!w) return;
    for (int i = 0; i < n; ++i) w[i] = Hann(i, n);
}

void MakeHanningPow(int n, KIT_TypedBuf<double>& buf, double p) {
    double* w = Size(buf, n);
    if (!w) return;
    for (int i = 0; i < n; ++i) w[i] = std::pow(Hann(i, n), p);
}

void MakeConstWindow(int n, KIT_TypedBuf<double>& buf, double value) {
    double* w = Size(buf, n);
    if (!w) return;
    for (int i = 0; i < n; ++i) w[i] = value;
}

void MakeRootHanning(int n, KIT_TypedBuf<double>& buf) {
    double* w = Size(buf, n);
    if (!w) return;
    for (int i = 0; i < n; ++i) w[i] = std::sqrt(Hann(i, n));
}

void MakeHalfRootHanning(int n, KIT_TypedBuf<double>& buf) {
    double* w = Size(buf, n);
    if (!w) return;
    for (int i = 0; i < n; ++i) w[i] = 0.5 * std::sqrt(Hann(i, n));
}

void MakeFourthRootHanning(int n, KIT_TypedBuf<double>& buf) {
    double* w = Size(buf, n);
    if (!w) return;
    for (int i = 0; i < n; ++i) w[i] = std::sqrt(std::sqrt(Hann(i, n)));
}

void MakeNormHanning(int n, KIT_TypedBuf<double>& buf) {
    MakeHanning(n, buf);
    double sum = 0.0;
    for (int i = 0; i < buf.GetSize(); ++i) sum += buf[i];
    // The sum is 0 only for n = 2 (two zero samples): nothing to scale.
    if (sum > 0.0) ScaleWindow(buf, sum / 2.0);
}

void MakeNormSquareHanning(int n, KIT_TypedBuf<double>& buf) {
    MakeNormHanning(n, buf);
    double sumSquares = 0.0;
    for (int i = 0; i < buf.GetSize(); ++i) sumSquares += buf[i] * buf[i];
    if (sumSquares > 0.0) ScaleWindow(buf, sumSquares);
}

void MakeTriangular(int n, KIT_TypedBuf<double>& buf) {
    double* w = Size(buf, n);
    if (!w) return;
    const int h = n / 2;
    if (h == 0) {
        w[0] = 1.0;
        return;
    }
    for (int i = 0; i < n; ++i) w[i] = static_cast<double>(i < h ? i : n - i) / h;
}

void MakeGaussian(int n, KIT_TypedBuf<double>& buf, double sigma) {
    double* w = SizeGaussian(buf, n, sigma);
    if (!w) return;
    for (int i = 0; i < n; ++i) {
        const double a = static_cast<double>(i) / n;
        w[i] = GaussianValue(sigma, 4.0 * (2.0 * a - 1.0));
    }
}

void MakeCenteredGaussian(int n, KIT_TypedBuf<double>& buf, double sigma) {
    double* w = SizeGaussian(buf, n, sigma);
    if (!w) return;
    for (int i = 0; i < n; ++i) {
        const double b = (i - (n - 1) / 2.0) / (2.0 * n * sigma);
        w[i] = std::exp(-b * b);
    }
}

void MakeHanning2D(int n, KIT_TypedBuf<double>& buf) {
    const int64_t count = n > 0 ? static_cast<int64_t>(n) * n : 0;
    double* w = Size(buf, count <= INT32_MAX ? static_cast<int>(count) : 0);
    if (!w) return;
    const int h = n / 2;
    const double radius = std::sqrt(2.0 * h * h);
    for (int row = 0; row < n; ++row) {
        for (int col = 0; col < n; ++col) {
            const double r = row - h, c = col - h;
            // n = 1: the single centre value, which the formula gives as 0 / 0.
            const double d = radius > 0.0 ? std::sqrt((r * r + c * c) / radius) : 0.0;
            w[static_cast<int64_t>(row) * n + col] = 0.5 * (1.0 - std::cos(kPi * (1.0 - d)));
        }
    }
}

double GaussianValue(double sigma, double x) {
    return std::exp(-x * x / (2.0 * sigma * sigma)) / (sigma * kSqrtTwoPi);
}

void ApplyWindow(const KIT_TypedBuf<double>& window, KIT_TypedBuf<double>& buf) {
    const int n = buf.GetSize();
    if (window.GetSize() != n) return;
    for (int i = 0; i < n; ++i) buf[i] *= window[i];
}

double CheckCOLA(const KIT_TypedBuf<double>& window, int overlapping) {
    const int n = window.GetSize();
    if (n <= 0 || overlapping < 1 || overlapping > n) return -1.0;
    const int hop = static_cast<int>(static_cast<double>(n) / overlapping);
    if (hop < 1) return -1.0;
    const double* w = window.Get();
    // The sums are evaluated twice (for the mean, then for the deviations)
    // instead of being stored: this runs on the audio thread when a window
    // method changes, where nothing may allocate.
    auto overlapSum = [&](int i) {
        double s = 0.0;
        for (int offset = 0; offset < n; offset += hop) s += w[(offset + i) % n];
        return s;
    };
    double mean = 0.0;
    for (int i = 0; i < n; ++i) mean += overlapSum(i);
    mean /= n;
    for (int i = 0; i < n; ++i) {
        if (std::fabs(overlapSum(i) - mean) > 0.001) return -1.0;
    }
    return mean;
}

double NormalizeWindowCOLA(KIT_TypedBuf<double>& window, int overlapping) {
    const double gain = CheckCOLA(window, overlapping);
    if (gain > 0.0) ScaleWindow(window, gain);
    return gain;
}

void ScaleWindow(KIT_TypedBuf<double>& window, double x) {
    double* w = window.Get();
    for (int i = 0, n = window.GetSize(); i < n; ++i) w[i] /= x;
}

} // namespace Window
