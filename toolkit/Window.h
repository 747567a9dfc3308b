#pragma once
// Window makers of the STFT engine and the fade-in, and the overlap-add gain
// check used to normalise synthesis windows. Windows are symmetric: sample i
// of n is evaluated at i / (n - 1).
#include "toolkit/KIT_TypedBuf.h"

namespace Window {

// [any thread] Reentrant. Each maker resizes buf to n values (empty for
// n <= 0), which allocates only when buf must grow; n = 1 gives the single
// value the window takes at its centre (1 for Hann).

// w[i] = 0.5 * (1 - cos(2 pi i / (n - 1))).
void MakeHanning(int n, KIT_TypedBuf<double>& buf);
// The Hann value raised to p (std::pow).
void MakeHanningPow(int n, KIT_TypedBuf<double>& buf, double p);
// Every value = value.
void MakeConstWindow(int n, KIT_TypedBuf<double>& buf, double value);

// sqrt of the Hann value.
void MakeRootHanning(int n, KIT_TypedBuf<double>& buf);
// 0.5 * sqrt of the Hann value.
void MakeHalfRootHanning(int n, KIT_TypedBuf<double>& buf);
// The Hann value to the power 1/4 (two square roots).
void MakeFourthRootHanning(int n, KIT_TypedBuf<double>& buf);
// Hann scaled to sum 2: w[i] = Hann * 2 / S, S the sum of the Hann values.
void MakeNormHanning(int n, KIT_TypedBuf<double>& buf);
// MakeNormHanning, then divided by the sum of the squares of those values.
void MakeNormSquareHanning(int n, KIT_TypedBuf<double>& buf);
// (i < h ? i : n - i) / h with h = n / 2 (integer): 0 at the ends, 1 in the
// middle; n = 1 gives 1.
void MakeTriangular(int n, KIT_TypedBuf<double>& buf);
// GaussianValue(sigma, 4 (2 i / n - 1)): a bell over [-4, 4). For a sigma
// that is not finite and above 0, n zeros.
void MakeGaussian(int n, KIT_TypedBuf<double>& buf, double sigma);
// exp(-b^2), b = (i - (n - 1) / 2) / (2 n sigma): peak 1 at the centre.
// For a sigma that is not finite and above 0, n zeros.
void MakeCenteredGaussian(int n, KIT_TypedBuf<double>& buf, double sigma);
// n * n values, row-major; row r and column c run from -(n / 2) (integer) in
// steps of 1: 0.5 (1 - cos(pi (1 - sqrt((r^2 + c^2) / sqrt(2 (n / 2)^2))))).
// n = 1 gives 1; n whose square does not fit an int gives an empty buffer.
void MakeHanning2D(int n, KIT_TypedBuf<double>& buf);

// exp(-x^2 / (2 sigma^2)) / (sigma sqrt(2 pi)).
double GaussianValue(double sigma, double x);
// buf[i] *= window[i] when both have the same length; nothing otherwise.
void ApplyWindow(const KIT_TypedBuf<double>& window, KIT_TypedBuf<double>& buf);

// Overlap-add gain of window at the given overlap: with hop = n / overlapping
// (truncated), the sums of the window shifted by 0, hop, 2 hop, ... (wrapping
// around) must lie within 0.001 of their mean, which is returned. Returns -1
// when they do not, and also when overlapping < 1 or overlapping > n (no
// whole hop) or the window is empty.
double CheckCOLA(const KIT_TypedBuf<double>& window, int overlapping);

// Divides window by CheckCOLA(window, overlapping) and returns that gain.
// A failed check (-1) leaves the window unchanged: dividing by -1 would only
// flip its sign.
double NormalizeWindowCOLA(KIT_TypedBuf<double>& window, int overlapping);

// [any thread] CheckCOLA, NormalizeWindowCOLA and ScaleWindow never allocate.
// Divides every value by x.
void ScaleWindow(KIT_TypedBuf<double>& window, double x);

} // namespace Window
