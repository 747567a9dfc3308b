/*
 * Turns spectra into display points. StereoToPoints reduces two channel spectra to a mean
 * magnitude and a left-minus-right phase per bin. MagnPhaseToPoints converts those into points
 * with a normalised dB radius, an angle turned a quarter turn, and y folded positive.
 */
#include "toolkit/StereoDisplay.h"

#include "toolkit/DspUtilsScale.h"
#include "toolkit/DspUtilsSpectrum.h"

#include <cmath>

namespace StereoDisplay {

namespace {
constexpr double kHalfPi = 1.57079632679489661923;
} // namespace

void MagnPhaseToPoints(const KIT_TypedBuf<double>& magns, const KIT_TypedBuf<double>& phases,
                       KIT_TypedBuf<double>& xs, KIT_TypedBuf<double>& ys) {
    if (phases.GetSize() != magns.GetSize()) return;
    KIT_TypedBuf<double> radius, angle;
    DspUtils::AmpToDbNorm(radius, magns, kEps, kMinDb);
    angle.CopyFrom(phases);
    for (int i = 0; i < angle.GetSize(); ++i) angle[i] += kHalfPi;
    DspUtils::MagnPhaseToCartesian(radius, angle, xs, ys);
    DspUtils::AbsValues(ys);
}

void StereoToPoints(const KIT_TypedBuf<ComplexValue>& left, const KIT_TypedBuf<ComplexValue>& right,
                    KIT_TypedBuf<double>& xs, KIT_TypedBuf<double>& ys) {
    const int n = left.GetSize();
    if (right.GetSize() != n) return;
    KIT_TypedBuf<double> magns, phases;
    magns.Resize(n);
    phases.Resize(n);
    // Bounding by both buffers keeps a resize that fell short from being indexed past its end.
    for (int i = 0; i < magns.GetSize() && i < phases.GetSize(); ++i) {
        const ComplexValue l = left[i], r = right[i];
        // Left 3 + 4i and right 1 + 0i give magnitude (5 + 1) / 2 = 3 and phase atan2(4, 3) - 0,
        // about 0.927.
        magns[i] = (std::hypot(l.re, l.im) + std::hypot(r.re, r.im)) / 2;
        phases[i] = DspUtils::MapToPi(std::atan2(l.im, l.re) - std::atan2(r.im, r.re));
    }
    MagnPhaseToPoints(magns, phases, xs, ys);
}

} // namespace StereoDisplay
