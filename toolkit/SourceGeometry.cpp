/*
 * Solves a two-pickup geometry both ways. LocateSource turns the ratio of two levels and a path
 * difference, carried in its frequency argument, into a source distance and angle. PlaceSource
 * turns a distance and angle back into levels around their mean and a phase for channel b. The
 * buffer forms apply these per bin with bin i at i * binHz: LocateSources writes kNoSource where a
 * bin fails, and PlaceSources treats those bins as unplaced and eases their levels toward the
 * mean.
 */
#include "toolkit/SourceGeometry.h"

#include "toolkit/DspUtilsAnalysis.h"
#include "toolkit/DspUtilsSpectrum.h"

#include <cmath>
#include <utility>

namespace SourceGeometry {

namespace {

constexpr double kTiny = 1e-8;
constexpr double kPi = 3.14159265358979323846;

// False at the first NaN or infinite value.
bool AllFinite(std::initializer_list<double> values) {
    for (double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

// True when every buffer holds at least n values; longer buffers pass.
bool LongEnough(int n, std::initializer_list<const KIT_TypedBuf<double>*> buffers) {
    for (const KIT_TypedBuf<double>* b : buffers)
        if (b->GetSize() < n) return false;
    return true;
}

} // namespace

double GetSourceDistanceUnit() {
    return 10.0;
}

bool LocateSource(double* distance, double* angle, double levelA, double levelB, double phaseA,
                  double phaseB, double spacing, double frequency) {
    if (!distance || !angle) return false;
    if (!AllFinite({levelA, levelB, phaseA, phaseB, spacing, frequency})) return false;
    // spacing is only this gate; the formulas below use GetSourceDistanceUnit() as the pickup
    // distance.
    if (spacing < kTiny) {
        *distance = *angle = 0.0;
        return true;
    }
    // Order the channels so that a is not above b; the other side is the
    // mirror image.
    const bool swapped = levelA > levelB;
    // Swapping the levels and negating the path difference gives the mirror-image problem, whose
    // angle is reflected back with pi - acos at the end.
    if (swapped) {
        std::swap(levelA, levelB);
        frequency = -frequency;
    }
    const double ratio = levelA / levelB;
    // Equal levels would divide by zero in 1 - ratio below.
    if (levelA < kTiny || levelB < kTiny || std::fabs(ratio - 1.0) < kTiny) {
        *distance = *angle = 0.0;
        return true;
    }
    const double unit = GetSourceDistanceUnit();
    const double k = frequency * kSpeedOfSound; // path difference d2 - d1
    // Levels are proportional to distance, so ratio = d1 / (d1 + k). With ratio 0.5 and k = 10, d1
    // = 0.5 * 10 / 0.5 = 10.
    const double x = ratio * k / (1.0 - ratio); // d1
    // h2 is 4 h^2 from h^2 = (d1^2 + d2^2) / 2 - unit^2 / 4 with d2 = x + k. With x = 10, k = 10
    // and unit 10: 400 + 400 + 200 - 100 = 900, so h = 15.
    const double h2 = 4 * x * x + 4 * k * x + 2 * k * k - unit * unit;
    if (h2 < 0.0) return false;
    const double h = std::sqrt(h2) / 2;
    // cos theta from the law of cosines for d1. For the numbers above, 1.5 + 0.1667 - 0.6667 = 1,
    // so the angle is 0: the source lies on the line, 10 from a and 20 from b.
    const double c = unit / (4 * h) + h / unit - x * x / (unit * h);
    if (!(c >= -1.0 && c <= 1.0)) return false; // also a NaN from h = 0
    *distance = h;
    *angle = swapped ? kPi - std::acos(c) : std::acos(c);
    return true;
}

bool PlaceSource(double* levelA, double* levelB, double* phaseA, double* phaseB, double distance,
                 double angle, double frequency, double spacing) {
    if (!levelA || !levelB || !phaseA || !phaseB) return false;
    if (!AllFinite({*levelA, *levelB, *phaseA, *phaseB, distance, angle, frequency, spacing}))
        return false;
    // The mean is read before anything is written, and it is what both levels keep when spacing is
    // negligible.
    const double mean = (*levelA + *levelB) / 2;
    if (spacing < kTiny) {
        *levelA = *levelB = mean;
        return true;
    }
    const double h = distance, c = GetSourceDistanceUnit();
    // Law of cosines for pickup a at half the unit from the midpoint. With h = 15 and angle 0: 225
    // + 25 - 150 = 100, so d1 = 10.
    const double d1Squared = h * h + c * c / 4 - h * c * std::cos(angle);
    if (!(d1Squared >= 0.0) || h < 0.0) return false;
    const double d1 = std::sqrt(d1Squared);
    // Path difference y = d2 - d1 from (d1 + y)^2 = d2^2; the larger root is
    // that difference (non-negative when b is the farther pickup).
    double roots[2] = {0.0, 0.0};
    // For d1 = 10 this is 0.5 y^2 + 10 y - 150 = 0, with roots 10 and -30. The geometry needs y =
    // 10, giving d2 = 20.
    const int count =
        DspUtils::SecondOrderEqSolve(roots, 0.5, d1, -(h * h - d1Squared + c * c / 4));
    if (count == 0) return false;
    const double y = count == 2 ? roots[1] : roots[0];
    const double d2 = d1 + y;
    // Guards against a zero sum before the divisions. The levels keep their sum: a mean of 1 with
    // d1 = 10 and d2 = 20 gives 2/3 and 4/3.
    if (!(d1 + d2 > 0.0) || d2 < 0.0) return false;
    *levelA = 2 * mean * d1 / (d1 + d2);
    *levelB = 2 * mean * d2 / (d1 + d2);
    *phaseB = DspUtils::MapToPi(*phaseA + 2 * kPi * frequency * y / kSpeedOfSound);
    return true;
}

bool LocateSources(KIT_TypedBuf<double>& distances, KIT_TypedBuf<double>& angles,
                   const KIT_TypedBuf<double>& levelsA, const KIT_TypedBuf<double>& levelsB,
                   const KIT_TypedBuf<double>& phasesA, const KIT_TypedBuf<double>& phasesB,
                   double spacing, double binHz) {
    // levelsA sets the bin count; the values past n in the other buffers are ignored.
    const int n = levelsA.GetSize();
    if (!LongEnough(n, {&levelsB, &phasesA, &phasesB})) return false;
    distances.Resize(n);
    angles.Resize(n);
    // A resize that fell short of n ends the call before any bin is located.
    if (distances.GetSize() != n || angles.GetSize() != n) return false;
    for (int i = 0; i < n; ++i) {
        // Bin 0 carries a path difference of 0, so x = 0 and h2 = -100. It ends up as kNoSource
        // unless one of the early zero cases applies.
        if (!LocateSource(&distances[i], &angles[i], levelsA[i], levelsB[i], phasesA[i], phasesB[i],
                          spacing, i * binHz))
            distances[i] = angles[i] = kNoSource;
    }
    return true;
}

bool PlaceSources(KIT_TypedBuf<double>& levelsA, KIT_TypedBuf<double>& levelsB,
                  KIT_TypedBuf<double>& phasesA, KIT_TypedBuf<double>& phasesB,
                  const KIT_TypedBuf<double>& distances, const KIT_TypedBuf<double>& angles,
                  double spacing, double binHz, double failMix) {
    const int n = levelsA.GetSize();
    if (!LongEnough(n, {&levelsB, &phasesA, &phasesB, &distances, &angles})) return false;
    for (int i = 0; i < n; ++i) {
        // A kNoSource bin skips PlaceSource. Any other bin whose placement fails reaches the
        // fallback with its values untouched, since PlaceSource writes nothing on failure.
        const bool located = distances[i] != kNoSource;
        if (located && PlaceSource(&levelsA[i], &levelsB[i], &phasesA[i], &phasesB[i], distances[i],
                                   angles[i], i * binHz, spacing))
            continue;
        // With levels 1 and 3 and failMix 0.5, the mean 2 moves them to 1.5 and 2.5.
        const double mean = (levelsA[i] + levelsB[i]) / 2;
        levelsA[i] += (mean - levelsA[i]) * failMix;
        levelsB[i] += (mean - levelsB[i]) * failMix;
    }
    return true;
}

} // namespace SourceGeometry
