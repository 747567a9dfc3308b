/*
 * Stores one optional impulse response per elevation row, azimuth and ear in a flat table. Lookups
 * go by index, by scanning a row for the next stored azimuth, or by bilinear interpolation over
 * four stored neighbours of an angle. The angle lookups end in Align, which places the response's
 * onset at a chosen delay in an output of fixed length.
 */
#include "toolkit/HRTF.h"

#include "toolkit/DspUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Row index of an elevation in degrees, before any range check; the angle is
// bounded first so that the conversion to int is defined.
int ElevationIndex(double elevation) {
    // Bounding the angle to +-1000 degrees keeps the converted value within int range before the
    // row checks.
    const double e = std::clamp(elevation, -1000.0, 1000.0);
    return static_cast<int>(std::round(e - HRTF::kMinElevationDeg) / HRTF::kElevationStepDeg);
}

double ElevationDegrees(int index) {
    return index * HRTF::kElevationStepDeg + HRTF::kMinElevationDeg;
}

// Into [0, 360).
double WrapAzimuth(double azimuth) {
    double a = std::fmod(azimuth, 360.0);
    if (a < 0.0) a += 360.0;
    // fmod of a tiny negative angle plus 360 can round to exactly 360; mapping it to 0 keeps the
    // integer part a valid index.
    return a >= 360.0 ? 0.0 : a;
}

// Copies src into a buffer of n samples, zeros past src's end.
void CopyPadded(KIT_TypedBuf<double>& dst, const KIT_TypedBuf<double>& src, int n) {
    dst.CopyFrom(src);
    DspUtils::ResizeFillZeros(dst, n);
}

} // namespace

HRTF::HRTF(double sampleRate)
    : mResponses(static_cast<size_t>(kNumElevations) * kNumAzimuths * kNumEars),
      mSampleRate(sampleRate) {}

HRTF::~HRTF() = default;

bool HRTF::ValidIndex(int elevation, int azimuth, int ear) {
    return elevation >= 0 && elevation < kNumElevations && azimuth >= 0 && azimuth < kNumAzimuths &&
           ear >= 0 && ear < kNumEars;
}

int HRTF::Slot(int elevation, int azimuth, int ear) {
    // Ear varies fastest, then azimuth, then elevation.
    return (elevation * kNumAzimuths + azimuth) * kNumEars + ear;
}

const KIT_TypedBuf<double>* HRTF::Entry(int elevation, int azimuth, int ear) const {
    if (!ValidIndex(elevation, azimuth, ear)) return nullptr;
    return mResponses[static_cast<size_t>(Slot(elevation, azimuth, ear))].get();
}

void HRTF::SetImpulseResponse(const KIT_TypedBuf<double>& response, int elevation, int azimuth,
                              int ear) {
    if (!ValidIndex(elevation, azimuth, ear)) return;
    auto copy = std::make_unique<KIT_TypedBuf<double>>();
    copy->CopyFrom(response);
    // Replaces any earlier response in that slot and frees it.
    mResponses[static_cast<size_t>(Slot(elevation, azimuth, ear))] = std::move(copy);
}

bool HRTF::GetImpulseResponse(KIT_TypedBuf<double>* out, int elevation, int azimuth,
                              int ear) const {
    const KIT_TypedBuf<double>* entry = Entry(elevation, azimuth, ear);
    if (!entry) return false;
    // With a null out this only reports whether the slot holds a response.
    if (out) out->CopyFrom(*entry);
    return true;
}

bool HRTF::FindImpulseResponse(KIT_TypedBuf<double>* out, int ear, int elevation, int azimuth,
                               int step, int* found) const {
    // Only elevation and ear are checked here; an azimuth outside the row just ends the scan with
    // false. A step of 0 would never leave the start.
    if (step == 0 || !ValidIndex(elevation, 0, ear)) return false;
    // In 64 bits: a large step would overflow an int after the last azimuth.
    for (int64_t a = azimuth; a >= 0 && a < kNumAzimuths; a += step) {
        if (GetImpulseResponse(out, elevation, static_cast<int>(a), ear)) {
            if (found) *found = static_cast<int>(a);
            return true;
        }
    }
    return false;
}

bool HRTF::FindAround(KIT_TypedBuf<double>* out, int ear, int elevation, int azimuth, int step,
                      int* found) const {
    for (int k = 0; k < kNumAzimuths; ++k) {
        const int a = azimuth + k * step;
        const int index = ((a % kNumAzimuths) + kNumAzimuths) % kNumAzimuths;
        if (GetImpulseResponse(out, elevation, index, ear)) {
            *found = a;
            return true;
        }
    }
    return false;
}

bool HRTF::FindImpulseResponse(KIT_TypedBuf<double>* out, int ear, double elevation,
                               double azimuth) const {
    if (!std::isfinite(elevation) || !std::isfinite(azimuth)) return false;
    // The angle is truncated to an index: 12.7 searches from azimuth 12 upward.
    if (azimuth < 0.0 || azimuth >= kNumAzimuths) return false;
    return FindImpulseResponse(out, ear, ElevationIndex(elevation), static_cast<int>(azimuth), 1,
                               nullptr);
}

bool HRTF::FindImpulseResponse(KIT_TypedBuf<double>* out, int ear, double elevation, double azimuth,
                               int length, double delay) const {
    KIT_TypedBuf<double> response;
    if (!out || !FindImpulseResponse(&response, ear, elevation, azimuth)) return false;
    Align(out, response, length, mSampleRate, delay);
    return true;
}

bool HRTF::GetInterpolated(KIT_TypedBuf<double>* out, int ear, int length, double elevation,
                           double azimuth, double delay) const {
    if (!out || !std::isfinite(elevation) || !std::isfinite(azimuth) || !std::isfinite(delay))
        return false;
    // Elevations beyond the table use the first or last row. At the last row row1 equals row0, and
    // only the azimuth is interpolated.
    const int row0 = std::clamp(ElevationIndex(elevation), 0, kNumElevations - 1);
    const int row1 = std::min(row0 + 1, kNumElevations - 1);
    const double az = WrapAzimuth(azimuth);
    const int lowerStart = static_cast<int>(az);

    // Corners: q0 (row0, lower), q1 (row0, upper), q2 (row1, lower), q3 (row1, upper).
    // The searches go round the circle, so a sparse row (90 degrees holds a
    // single azimuth in the KEMAR set) still gives both corners; found
    // azimuths come unwrapped, lower <= az < upper on one line.
    KIT_TypedBuf<double> q[4];
    int lower = 0, upper = 0, unused = 0;
    // If row0 holds 37 and 40 but nothing between, az = 37.5 gives lower = 37 and upper = 40. A
    // row with no response at all fails the whole call.
    if (!FindAround(&q[0], ear, row0, lowerStart, -1, &lower) ||
        !FindAround(&q[1], ear, row0, lowerStart + 1, 1, &upper) ||
        !FindAround(&q[2], ear, row1, lowerStart, -1, &unused) ||
        !FindAround(&q[3], ear, row1, lowerStart + 1, 1, &unused))
        return false;

    double tElevation = 0.0;
    if (row1 != row0)
        tElevation = (elevation - ElevationDegrees(row0)) /
                     (ElevationDegrees(row1) - ElevationDegrees(row0));
    // lower is at most lowerStart and upper at least lowerStart + 1, so the divisor is at least 1;
    // in the example the weight is 0.5 / 3, about 0.17. Only row0's corners set it.
    const double tAzimuth = (az - lower) / (upper - lower);

    // The corners may differ in length; mix them over the longest.
    int n = 0;
    for (const auto& r : q) n = std::max(n, r.GetSize());
    KIT_TypedBuf<double> padded[4];
    for (int i = 0; i < 4; ++i) CopyPadded(padded[i], q[i], n);
    KIT_TypedBuf<double> mixed;
    DspUtils::Interp2D(mixed, padded[0], padded[1], padded[2], padded[3],
                       std::clamp(tElevation, 0.0, 1.0), std::clamp(tAzimuth, 0.0, 1.0));
    Align(out, mixed, length, mSampleRate, delay);
    return true;
}

void HRTF::Align(KIT_TypedBuf<double>* out, const KIT_TypedBuf<double>& response, int length,
                 double sampleRate, double startSeconds) {
    if (!out) return;
    // Emptying first makes all length samples zero rather than keeping earlier contents.
    DspUtils::ResizeFillZeros(*out, 0);
    DspUtils::ResizeFillZeros(*out, length);
    const int n = response.GetSize();
    int onset = 0;
    while (onset < n && std::fabs(response[onset]) < kOnsetThreshold) ++onset;
    if (onset == n) onset = 0;
    // Copying starts one sample before the onset so the rise into it is kept; a response that
    // never reaches the threshold is copied from its start.
    const int from = std::max(0, onset - 1);
    const double start = std::trunc(sampleRate * startSeconds);
    // A negative, NaN or too large start leaves out all zeros.
    if (!(start >= 0.0) || start >= out->GetSize()) return;
    const int at = static_cast<int>(start);
    // For example 44100 Hz and 0.001 s give start 44, so the sample before the onset lands at
    // out[44]. Copying stops at the end of the output or the response, and the rest stays zero.
    for (int i = 0; at + i < out->GetSize() && from + i < n; ++i)
        (*out)[at + i] = response[from + i];
}
