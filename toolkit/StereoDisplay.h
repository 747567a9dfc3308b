#pragma once
// Points of a stereo spectrum display: each bin becomes an (x, y) point whose
// radius is its level in normalised dB (-120 dB at the centre) and whose
// angle is its phase turned a quarter turn, folded into the upper half plane.
// [any thread] reentrant; the outputs are resized (allocating as they grow).
#include "toolkit/ComplexValue.h"
#include "toolkit/KIT_TypedBuf.h"

namespace StereoDisplay {

constexpr double kMinDb = -120.0;
constexpr double kEps = 1e-15;

// xs and ys resized to magns' count: radius AmpToDbNorm(magn, 1e-15, -120),
// angle phase + pi / 2, y taken as |y|. Nothing (outputs unchanged) when the
// counts differ.
void MagnPhaseToPoints(const KIT_TypedBuf<double>& magns, const KIT_TypedBuf<double>& phases,
                       KIT_TypedBuf<double>& xs, KIT_TypedBuf<double>& ys);

// From the two channels' spectra: the magnitude is the mean of the two
// magnitudes and the phase the left phase minus the right one, wrapped into
// (-pi, pi]; then MagnPhaseToPoints. Nothing when the counts differ.
void StereoToPoints(const KIT_TypedBuf<ComplexValue>& left, const KIT_TypedBuf<ComplexValue>& right,
                    KIT_TypedBuf<double>& xs, KIT_TypedBuf<double>& ys);

} // namespace StereoDisplay
