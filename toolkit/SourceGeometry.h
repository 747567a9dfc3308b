#pragma once
// Locating and placing a sound source from the level and phase differences of
// two channels. The model: two pickups GetSourceDistanceUnit() apart, a source
// at distance h from their midpoint and angle theta from the line through
// them; d1 and d2 are its distances to pickup a and b (law of cosines), and a
// channel's level is proportional to its pickup's distance. The "frequency"
// argument of LocateSource carries the path difference d2 - d1 as
// frequency * 340 (340 m/s, the speed of sound); PlaceSource turns the path
// difference into a phase shift 2 pi f (d2 - d1) / 340 at frequency f.
// [any thread] reentrant; only the buffer forms allocate (their outputs).
#include "toolkit/KIT_TypedBuf.h"

namespace SourceGeometry {

constexpr double kSpeedOfSound = 340.0;
// Written where LocateSources finds no source.
constexpr double kNoSource = -1e16;

// The pickup spacing of the formulas: 10.
double GetSourceDistanceUnit();

// Distance h and angle theta (0..pi) of the source giving levels a and b.
// True with h = theta = 0 when spacing < 1e-8, a level is below 1e-8 or the
// two are equal within 1e-8 in ratio. False (outputs unchanged) when the
// geometry has no solution or an argument is not finite. The phases are part
// of the signature of the spectral forms and do not enter the result.
bool LocateSource(double* distance, double* angle, double levelA, double levelB, double phaseA,
                  double phaseB, double spacing, double frequency);

// The inverse: sets levels a and b around their mean in the ratio d1 : d2 and
// phase b to phase a shifted by the path difference (wrapped into (-pi, pi]).
// With spacing < 1e-8 both levels become their mean and the phases stay.
// False (nothing changed) for a distance or angle that admits no placement or
// any non-finite argument.
bool PlaceSource(double* levelA, double* levelB, double* phaseA, double* phaseB, double distance,
                 double angle, double frequency, double spacing);

// Per bin, with bin i at frequency i * binHz: distances and angles resized to
// levelsA's count, kNoSource in both where LocateSource fails. False (outputs
// unchanged) when another input is shorter than levelsA.
bool LocateSources(KIT_TypedBuf<double>& distances, KIT_TypedBuf<double>& angles,
                   const KIT_TypedBuf<double>& levelsA, const KIT_TypedBuf<double>& levelsB,
                   const KIT_TypedBuf<double>& phasesA, const KIT_TypedBuf<double>& phasesB,
                   double spacing, double binHz);

// Per bin, PlaceSource in place; where it fails (kNoSource markers included)
// each level moves toward the two levels' mean, the unplaced value, by
// failMix (0 keeps it, 1 takes the mean). False (nothing changed) when an
// input is shorter than levelsA.
bool PlaceSources(KIT_TypedBuf<double>& levelsA, KIT_TypedBuf<double>& levelsB,
                  KIT_TypedBuf<double>& phasesA, KIT_TypedBuf<double>& phasesB,
                  const KIT_TypedBuf<double>& distances, const KIT_TypedBuf<double>& angles,
                  double spacing, double binHz, double failMix);

// b = (b - a) t + a.
inline void LerpInPlace(double a, double& b, double t) {
    b = (b - a) * t + a;
}

} // namespace SourceGeometry
